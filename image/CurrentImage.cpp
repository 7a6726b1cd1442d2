// The current image's owner (its portable part).
#include "image/CurrentImage.h"

#include "image/Globals.h"

void DropCurrentImage() {
    if (g_hDib) DibFree(g_hDib);
    g_hDib = nullptr;
    g_lpDib = nullptr;
}

void SetCurrentImage(DibHandle block, BITMAPINFO* header) {
    // Passing the block already held does not free it.
    if (g_hDib && g_hDib != block) DibFree(g_hDib);
    g_hDib = block;
    g_lpDib = header;
}

void UseLatestConversion() {
    // Only the header pointer moves: g_hDib keeps its block, so the two can then refer to
    // different blocks.
    if (g_lpDib2) g_lpDib = g_lpDib2;
}

CurrentImageBytes CurrentImageForSave() { return CurrentImageBytes{&g_bmfHeader, g_lpDib, g_dwDibSize}; }
