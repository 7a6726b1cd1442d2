/*
 * Holds the table of save formats and answers questions about it: by number, by a path's
 * extension, or as text for dialogs and messages. Each lookup reads kFormats directly, so a new
 * row reaches them all without further changes here.
 */
#include "image/SaveFormats.h"

#include "image/BmpFile.h"
#include "image/Jpeg.h"
#include "image/PackedDib.h"
#include "image/Png.h"
#include "image/SaveFile.h"

namespace {

// The filter lists the rows in this order and the dialog's 1-based index is looked up as type, so
// a row out of place would save in another format than the one picked.
const SaveFormat kFormats[] = {
    {SAVE_BMP, "Bitmap Files *.bmp", ".bmp", SaveDepthRule::Chosen, WriteBmpPicture, TellBmpFailure},
    {SAVE_JPEG, "JPEG Files *.jpg", ".jpg", SaveDepthRule::TrueColour, WriteJpegPicture, TellJpegFailure},
    {SAVE_GIF, "GIF File *.gif", ".gif", SaveDepthRule::Eight, WriteGifPicture, TellGifFailure},
    {SAVE_PNG, "PNG (*.png)", ".png", SaveDepthRule::Chosen, WritePngPicture, TellPngFailure},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

DWORD SaveReadableBytes(const BITMAPINFO* picture, DWORD size) {
    // A block size of 0 sets no limit: size 5000 gives 5000 then, but 4000 with a block of 4000.
    const DWORD block = picture ? DibBlockSizeAt(picture) : 0;
    return block != 0 && block < size ? block : size;
}

const SaveFormat* SaveFormatsBegin() { return kFormats; }
const SaveFormat* SaveFormatsEnd() { return kFormats + SaveFormatCount(); }
std::size_t SaveFormatCount() { return sizeof kFormats / sizeof kFormats[0]; }

const SaveFormat* FindSaveFormat(int type) {
    for (const SaveFormat& format : kFormats)
        if (format.type == type) return &format;
    return nullptr;
}

const SaveFormat* SaveFormatOfPath(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("\\/");
    // In "a.b/c" the dot at 1 lies before the slash at 3, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    std::string ext = path.substr(dot);
    for (char& c : ext) c = Lower(c);
    for (const SaveFormat& format : kFormats)
        if (ext == format.extension) return &format;
    return nullptr;
}

std::string SaveExtensionsText(const char* lastSeparator) {
    std::string text;
    for (std::size_t i = 0; i < SaveFormatCount(); ++i) {
        // With " or " the four rows give ".bmp, .jpg, .gif or .png".
        if (i > 0) text += i + 1 == SaveFormatCount() ? lastSeparator : ", ";
        text += kFormats[i].extension;
    }
    return text;
}

std::string SaveFilter() {
    std::string filter;
    for (const SaveFormat& format : kFormats) {
        filter += format.description;
        filter += "|*";
        filter += format.extension;
        filter += '|';
    }
    // Each row already ends in '|', so one more makes the closing "||".
    return filter + '|';
}
