// PNG files opened into the program's packed images, so that the rest of the program sees what
// an opened BMP gives: palette and gray PNGs of 1, 4 and 8 bits keep their indices (2-bit ones
// become 8-bit) with a full colour table, every other PNG becomes 24 bits. Transparency is
// composed on white, 16-bit channels are reduced to 8 bits, interlaced files are read whole.
#pragma once

#include "image/PackedDib.h"

#include <cstddef>
#include <string>

// Largest file the reader takes, as large as the largest packed image it makes
// (kDibMaxBlockSize): a file of noise is about as large as its picture.
constexpr size_t kPngMaxFileSize = 1024u * 1024u * 1024u;

// Whether data starts with the eight bytes of a PNG signature.
bool IsPngSignature(const void* data, size_t size);

// What one decode cost besides the packed image itself: the PNG library's memory (zlib's
// included) and how far into the file it read.
struct PngReadCosts {
    size_t largestAllocation;  // bytes of the largest block the library took
    size_t peakAllocated;      // most bytes the library held at once
    size_t bytesRead;          // bytes of the file handed to the library
};

// Decodes a whole PNG held in memory. Empty on any fault, with the library's reason in reason
// (when given); no packed image larger than maxBlock bytes is made. Chunks that the picture
// does not need are skipped unread and nothing after the last row is read, so that what a
// decode costs is set by the picture and the file, not by what their chunks claim.
CDibBlock DecodePng(const void* data, size_t size, std::string* reason = nullptr,
                    DWORD maxBlock = 1024u * 1024u * 1024u, PngReadCosts* costs = nullptr);

// Reads the PNG file at path. Empty when it cannot be read: the user has been told why (the
// path when the file cannot be opened, kPictureTooLargeText when the file or its picture is
// beyond what the program can hold, kPngInvalidText and the reason when it is no sound PNG).
CDibBlock OpenPngFile(const std::string& path);

// The Open commands' reader: a file that starts with a PNG signature is read as PNG, any other
// as BMP (OpenBmpFile, which tells the user its own reasons).
CDibBlock OpenImageFile(const std::string& path);

extern const char kPngInvalidText[];
