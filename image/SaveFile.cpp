/*
 * Builds the file dialogs' strings and writes 8-bit pictures as GIF files. A GIF save has two
 * steps: TakeGifJobData copies the picture into a GifJobData that owns its memory, and WriteGifJob
 * works from that copy alone, so the image may change in between. WriteGifPicture runs both at
 * once and turns the encoder's code into a SaveWriteResult, which TellGifFailure puts into words.
 */
#include "image/SaveFile.h"

#include "base/Messages.h"
#include "base/ReplacingWrite.h"
#include "image/BmpFile.h"
#include "image/Gif.h"
#include "image/PackedDib.h"
#include "image/SaveFormats.h"

#include <cstring>

const char kOpenFilter[] = "Bitmap Files (*.bmp)|*.bmp|PNG (*.png)|*.png||";

// A null or empty filter gives just the two NULs, an empty list; one that ends in a single '|'
// gets one more.
std::string FilterList(const char* filter) {
    std::string list(filter ? filter : "");
    for (char& c : list)
        if (c == '|') c = '\0';
    // Whatever the string's own ending, the list ends with two NULs.
    while (list.size() < 2 || list[list.size() - 1] != '\0' || list[list.size() - 2] != '\0')
        list.push_back('\0');
    return list;
}

const char* SaveExtension(int type) {
    const SaveFormat* format = FindSaveFormat(type);
    return format ? format->extension : ".bmp";
}

std::string SavePath(const std::string& fullPath, const std::string& fileTitle, int type) {
    // The separator stays with the folder: "C:\pics\x.bmp" with title "a" and SAVE_GIF gives
    // "C:\pics\a.gif". Without a separator the folder is empty and the path is relative.
    size_t slash = fullPath.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    return folder + fileTitle + SaveExtension(type);
}

bool TakeGifJobData(const BITMAPINFOHEADER* header, const std::string& name, GifJobData* data) {
    // A negative height marks a top-down image; it is refused because the copy below turns
    // bottom-up rows over.
    if (!header || !data || header->biBitCount != 8 || header->biWidth <= 0 || header->biHeight <= 0)
        return false;
    // Stored rows are padded to four bytes: a width of 5 has a stride of 8, while pixels keeps 5
    // per row.
    DWORD stride = 0;
    if (!DibRowBytesChecked(header->biWidth, 8, &stride)) return false;
    const size_t width = static_cast<size_t>(header->biWidth);
    const size_t height = static_cast<size_t>(header->biHeight);
    if (width > 0xFFFF || height > 0xFFFF) return false;  // a GIF's sizes are 16-bit

    // Every refusal comes before this line, so a false return leaves data untouched.
    data->name = name;
    data->width = static_cast<int>(width);
    data->height = static_cast<int>(height);
    data->pixels.resize(width * height);
    const BYTE* bits = DibBits(header);
    // With a height of 3, output row 0 comes from stored row 2, the top of the picture.
    for (size_t y = 0; y < height; ++y)
        std::memcpy(&data->pixels[y * width], bits + (height - 1 - y) * stride, width);

    const RGBQUAD* colors = reinterpret_cast<const RGBQUAD*>(
        reinterpret_cast<const BYTE*>(header) + (header->biSize & 0xFFFF));
    // Limited to 256, the size of the colour arrays.
    const int count = DibColorCount(header) < 256 ? DibColorCount(header) : 256;
    for (int i = 0; i < 256; ++i) {
        data->red[i] = i < count ? colors[i].rgbRed : 0;
        data->green[i] = i < count ? colors[i].rgbGreen : 0;
        data->blue[i] = i < count ? colors[i].rgbBlue : 0;
    }
    return true;
}

int WriteGifJob(const GifJobData& data) {
    // Written beside the target and moved over it once whole: a failure leaves an existing
    // file as it was and no new one.
    ReplacingWrite replacing(data.name);
    if (!replacing.Begin()) return GIF_RESULT_CREATE_FAILED;
    int result = GifBeginFile(replacing.WritePath().c_str(), data.width, data.height, 256, 8);
    if (result != GIF_RESULT_OK) return result;
    for (int i = 0; i < 256; ++i) GifSetPaletteEntry(i, data.red[i], data.green[i], data.blue[i]);
    result = GifWriteImagePixels(0, 0, data.width, data.height, data.pixels.data(),
                                 static_cast<size_t>(data.width));
    // The encoder's file is ended even when the pixels failed; the earlier error is then the one
    // reported.
    const int end = GifEndFile();
    if (result == GIF_RESULT_OK) result = end;
    if (result != GIF_RESULT_OK) return result;
    return replacing.Commit() ? GIF_RESULT_OK : GIF_RESULT_CREATE_FAILED;
}

SaveWriteResult ResultOfGifJob(int code) {
    SaveWriteResult result;
    if (code == GIF_RESULT_CREATE_FAILED) result.status = SaveWriteStatus::CreateFailed;
    else if (code != GIF_RESULT_OK) result.status = SaveWriteStatus::WriteFailed;
    return result;
}

SaveWriteResult WriteGifPicture(const BITMAPINFO* picture, DWORD size, const std::string& path) {
    SaveWriteResult result;
    GifJobData data;
    DWORD needed = 0;
    const DWORD readable = SaveReadableBytes(picture, size);
    // The order of these tests matters: the header's fields are read only once the picture is
    // non-null and a whole header is known to be readable.
    if (!picture) {
        result.status = SaveWriteStatus::NoImage;
    } else if (readable < sizeof(BITMAPINFOHEADER) || !DibTotalSizeChecked(&picture->bmiHeader, &needed) ||
               readable < needed || !TakeGifJobData(&picture->bmiHeader, path, &data)) {
        result.status = SaveWriteStatus::Unsupported;
    } else {
        result = ResultOfGifJob(WriteGifJob(data));
    }
    return result;
}

void TellGifFailure(const SaveWriteResult& result, const std::string& path, void*) {
    // NoImage and Unsupported also get the write-failed text.
    if (result.Written()) return;
    const std::string text =
        result.status == SaveWriteStatus::CreateFailed ? SaveCreateFailedText(path) : SaveWriteFailedText(path);
    ShowMessage(MessageOwner::App, text.c_str(), "", MB_OK);
}
