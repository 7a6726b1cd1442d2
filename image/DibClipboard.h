// Packed images on the clipboard as CF_DIB (header, colour table, bits), and packed images made
// from the picture in a device context. Windows only.
#pragma once

#include "base/wintypes.h"
#include "image/PackedDib.h"

// Puts the uncompressed packed image whose header is dib on the clipboard as CF_DIB, replacing
// what it held; owner is the window that opens the clipboard. Only the bytes the size rules
// give are copied (available: bytes readable from dib, 0 when unknown). False when the image is
// not an uncompressed one that fits, or the clipboard cannot be had.
bool CopyDibToClipboard(HWND owner, const BITMAPINFOHEADER* dib, DWORD available);

// A packed image of the cx x cy picture at the top left of hdc (a memory DC with its bitmap)
// at bits per pixel (4, 8, 16 or 24), through a copy so that hdc's bitmap is never read while
// selected. Empty on failure.
CDibBlock DibFromDc(HDC hdc, int cx, int cy, int bits);
