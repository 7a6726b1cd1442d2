// JPEG writer: a 24-bit packed image to a baseline JFIF file through libjpeg (quality 100).
// The writer tells nothing; TellJpegFailure tells the user: "Can't Open File!" when the file
// cannot be created or cannot take the old one's place, the library's own text under "JPEG
// Library Error" when the library fails (a failed write included). The file is written beside its target
// and replaces it only once whole: a failure leaves an existing file as it was and no new one.
// The library never ends the program.
#pragma once

#include "base/wintypes.h"
#include "image/SaveWriter.h"

#include <string>

// The JPEG save format's writer: 24 bits per pixel, uncompressed, no colour table, rows
// bottom-up (top-down when biHeight is negative) padded to 4 bytes (Unsupported for any other).
// size 0: the rows' extent is not checked. Written when the whole file was written and closed.
SaveWriteResult WriteJpegPicture(const BITMAPINFO* picture, DWORD size, const std::string& path);
// asker owns the library's boxes (null: the main window); the other boxes are the main
// window's.
void TellJpegFailure(const SaveWriteResult& result, const std::string& path, void* asker);

// Writes the current image (g_lpDib) to path (UTF-8, as every path the user gives) and tells
// a failure, the library's boxes owned by the active window.
bool WriteJpegFile(const char* path);
