// The current image: the one owner through which a capture, an edit window's hand-over and
// the Open command replace it and the Save command reads it. Its storage is g_hDib, g_lpDib,
// g_dwDibSize and g_bmfHeader of image/Globals.h; only this owner, SetCurrentFileHeader and
// the conversions' end (FreeConversionBlocks) assign them.
#pragma once

#include "base/wintypes.h"
#include "image/PackedDib.h"

// The current image's block is freed: there is none until the next SetCurrentImage.
void DropCurrentImage();

// block, locked at header, becomes the current image; the one before it is freed. The file
// header is the caller's to set (SetCurrentFileHeader) once the block holds its pixels.
void SetCurrentImage(DibHandle block, BITMAPINFO* header);

// The Save command's step after a conversion to the save's depth: the image written is the
// latest conversion (g_lpDib2), when there is one.
void UseLatestConversion();

// What a save writes: the file header, then size bytes of the block at dib (null when there is
// no current image).
struct CurrentImageBytes {
    const BITMAPFILEHEADER* fileHeader;
    const BITMAPINFO* dib;
    DWORD size;
};
CurrentImageBytes CurrentImageForSave();
