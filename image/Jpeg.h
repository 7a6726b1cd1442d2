// JPEG writer: a 24-bit packed image to a baseline JFIF file through libjpeg (quality 100).
// Failures are told to the user through ShowMessage: "Can't Open File!" when the file cannot
// be created or cannot take the old one's place, the library's own text under "JPEG Library
// Error" when the library fails (a failed write included). The file is written beside its target
// and replaces it only once whole: a failure leaves an existing file as it was and no new one.
// The library never ends the program.
#pragma once

#include "base/wintypes.h"

// Writes the packed image whose header is dib: 24 bits per pixel, uncompressed, no colour
// table, rows bottom-up (top-down when biHeight is negative) padded to 4 bytes. available is
// the number of bytes readable from dib (0 when unknown: not checked). errorOwner is the
// window that owns the library's error box (null: the main window). Returns true when the
// whole file was written and closed.
bool WriteJpegDib(const BITMAPINFOHEADER* dib, DWORD available, const char* path,
                  void* errorOwner = nullptr);

// Writes the current image (g_lpDib) to path (UTF-8, as every path the user gives).
bool WriteJpegFile(const char* path);
