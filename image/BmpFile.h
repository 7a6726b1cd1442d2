// The BMP writer: a file header followed by a packed image's block. It tells the user nothing;
// the Save command shows what went wrong.
#pragma once

#include "base/ExclusiveFile.h"
#include "base/wintypes.h"

#include <string>

enum class BmpWriteResult {
    Written,
    NoImage,       // no block: the file holds only the file header
    CreateFailed,  // the file could not be created
    WriteFailed,   // the file could not be written whole
};

// Creates (or empties) path through file and writes fileHeader, then size bytes of the block at
// dib (null: the file keeps only its 14-byte header); closes the file. Should the block be
// smaller than size (a conversion that could not grow), what it holds is written and the rest
// padded with zeros rather than read past it.
BmpWriteResult WriteBmpDib(ExclusiveFile& file, const std::string& path, const BITMAPFILEHEADER& fileHeader,
                           const BITMAPINFO* dib, DWORD size);

// The current image (CurrentImageForSave) written the same way.
BmpWriteResult WriteBmpFile(ExclusiveFile& file, const std::string& path);

// The texts of a save that failed, shared by every format the main window writes.
std::string SaveCreateFailedText(const std::string& path);  // "Unable to create PATH."
std::string SaveWriteFailedText(const std::string& path);   // "An error occurred while writing PATH."
extern const char kNoImageToWriteText[];                     // "lpBI==NULL!"
