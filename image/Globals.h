// Process-wide state of the current image and of the picture conversions. One declaration of
// each, defined in Globals.cpp. Start values are those the program has before the main window
// sets them up.
#pragma once

#include "base/wintypes.h"
#include "image/PackedDib.h"

#include <atomic>

// ---- The current image (portable) ----
extern DibHandle g_hDib;              // block of the current image; NULL
extern BITMAPINFO* g_lpDib;           // its header (stays locked while current); NULL
extern DWORD g_dwDibSize;             // total size of the block written after the file header; 0
extern BITMAPFILEHEADER g_bmfHeader;  // file header written before the block; zero
extern BITMAPINFO* g_lpDib2;          // header of the latest conversion; NULL

// ---- Depth and flags (portable) ----
extern int g_iColorDepth;                // chosen depth, bits per pixel; 24
extern int g_iLastDepth;                 // depth last applied to the image in the DCs; 24
extern std::atomic<bool> g_bGifBusy;     // a GIF save is under way (shared with its thread); false
extern bool g_bSplash;                   // a conversion step failed: the preview shows the splash; false
extern bool g_bHaveImage;                // an image is present; false
extern bool g_bFromCaptureCommand;       // the capture under way came from a capture command; false
extern int g_cxDraw;                     // size at which the depth renderer draws; 0
extern int g_cyDraw;
extern bool g_bPaletteDevice;            // the display has fewer than 16 bits per pixel; false
extern int g_nSysPalSize;                // SIZEPALETTE of the display; 0

// The DCs, bitmaps and palette are in GlobalsWin.h (Windows only).
