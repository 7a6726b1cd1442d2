// Writing a packed image as a BMP file.
#include "image/BmpFile.h"

#include "base/Messages.h"
#include "base/ReplacingWrite.h"
#include "image/CurrentImage.h"
#include "image/PackedDib.h"

#include <algorithm>
#include <vector>

const char kNoImageToWriteText[] = "lpBI==NULL!";

std::string SaveCreateFailedText(const std::string& path) { return "Unable to create " + path + "."; }
std::string SaveWriteFailedText(const std::string& path) { return "An error occurred while writing " + path + "."; }

namespace {

// The header, then the block (padded with zeros to size), through an open file.
bool WriteBmpBytes(ExclusiveFile& file, const BITMAPFILEHEADER& fileHeader, const BITMAPINFO* dib, DWORD size) {
    bool written = file.Write(&fileHeader, sizeof fileHeader);
    if (dib) {
        const DWORD blockSize = DibBlockSizeAt(dib);
        const DWORD fromBlock = blockSize ? std::min(blockSize, size) : size;
        written = written && file.Write(dib, fromBlock);
        if (written && fromBlock < size) {
            const std::vector<BYTE> zeros(std::min<DWORD>(size - fromBlock, 1u << 20));
            for (DWORD left = size - fromBlock; written && left > 0;) {
                const DWORD chunk = std::min<DWORD>(left, static_cast<DWORD>(zeros.size()));
                written = file.Write(zeros.data(), chunk);
                left -= chunk;
            }
        }
    }
    return written;
}

}  // namespace

BmpWriteResult WriteBmpDib(ExclusiveFile& file, const std::string& path, const BITMAPFILEHEADER& fileHeader,
                           const BITMAPINFO* dib, DWORD size) {
    ReplacingWrite replacing(path);
    if (!replacing.Begin() || !file.OpenUtf8(replacing.WritePath(), ExclusiveFile::Mode::WriteTruncate) ||
        !file.Seek(0)) {
        file.Close();
        return BmpWriteResult::CreateFailed;
    }
    const bool written = WriteBmpBytes(file, fileHeader, dib, size);
    file.Close();
    if (!written) return BmpWriteResult::WriteFailed;  // the temporary file goes, the target stays
    if (!replacing.Commit()) return BmpWriteResult::CreateFailed;
    return dib ? BmpWriteResult::Written : BmpWriteResult::NoImage;
}

BmpWriteResult WriteBmpFile(ExclusiveFile& file, const std::string& path) {
    const CurrentImageBytes image = CurrentImageForSave();
    return WriteBmpDib(file, path, *image.fileHeader, image.dib, image.size);
}

SaveWriteResult WriteBmpPicture(const BITMAPINFO* picture, DWORD size, const std::string& path) {
    SaveWriteResult result;
    if (!picture) {
        result.status = SaveWriteStatus::NoImage;
        return result;
    }
    // The current image's file header was made as the image was prepared for the save, from its
    // header as made: GetDIBits may have changed its biClrUsed since, while its bits still follow
    // the full colour table. Any other picture's own header says where its bits are.
    const CurrentImageBytes current = CurrentImageForSave();
    BITMAPFILEHEADER fileHeader;
    if (picture == current.dib && size == current.size) fileHeader = *current.fileHeader;
    else MakeFileHeader(&picture->bmiHeader, size, &fileHeader);
    ExclusiveFile file;
    switch (WriteBmpDib(file, path, fileHeader, picture, size)) {
    case BmpWriteResult::Written: break;
    case BmpWriteResult::NoImage: result.status = SaveWriteStatus::NoImage; break;
    case BmpWriteResult::CreateFailed: result.status = SaveWriteStatus::CreateFailed; break;
    case BmpWriteResult::WriteFailed: result.status = SaveWriteStatus::WriteFailed; break;
    }
    return result;
}

void TellBmpFailure(const SaveWriteResult& result, const std::string& path, void*) {
    switch (result.status) {
    case SaveWriteStatus::Written: break;
    case SaveWriteStatus::NoImage: ShowMessage(MessageOwner::MainWindow, kNoImageToWriteText, "", MB_OK); break;
    case SaveWriteStatus::CreateFailed:
        ShowMessage(MessageOwner::App, SaveCreateFailedText(path).c_str(), "", MB_OK);
        break;
    default: ShowMessage(MessageOwner::App, SaveWriteFailedText(path).c_str(), "", MB_OK); break;
    }
}
