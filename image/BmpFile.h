// The BMP writer: a file header followed by a packed image's block. It tells the user nothing;
// the Save command shows what went wrong.
#pragma once

#include "base/ExclusiveFile.h"
#include "base/wintypes.h"
#include "image/SaveWriter.h"

#include <string>

enum class BmpWriteResult {
    Written,
    NoImage,       // no block: the file holds only the file header
    CreateFailed,  // the file could not be created, or could not take the place of the old one
    WriteFailed,   // the file could not be written whole: nothing changed on disk
};

// Writes fileHeader, then size bytes of the block at dib (null: the file keeps only its 14-byte
// header), through file, and closes it. The bytes go to a temporary file beside path, which
// replaces path only once it is whole: a file that cannot be written whole leaves path as it was
// (ReplacingWrite.h). Should the block be smaller than size (a conversion that could not grow),
// what it holds is written and the rest padded with zeros rather than read past it.
BmpWriteResult WriteBmpDib(ExclusiveFile& file, const std::string& path, const BITMAPFILEHEADER& fileHeader,
                           const BITMAPINFO* dib, DWORD size);

// The current image (CurrentImageForSave) written the same way.
BmpWriteResult WriteBmpFile(ExclusiveFile& file, const std::string& path);

// The BMP save format's writer: the picture's own file header, then its block.
SaveWriteResult WriteBmpPicture(const BITMAPINFO* picture, DWORD size, const std::string& path);
// "lpBI==NULL!" for no picture (owned by the main window), "Unable to create PATH." and "An
// error occurred while writing PATH." (the application's boxes).
void TellBmpFailure(const SaveWriteResult& result, const std::string& path, void* asker);

// The texts of a save that failed, shared by every format the main window writes.
std::string SaveCreateFailedText(const std::string& path);  // "Unable to create PATH."
std::string SaveWriteFailedText(const std::string& path);   // "An error occurred while writing PATH."
extern const char kNoImageToWriteText[];                     // "lpBI==NULL!"
