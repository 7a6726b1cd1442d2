// The current image's owner, its window-system part.
#include "image/CurrentImageWin.h"

#include "image/DibPalette.h"
#include "image/GlobalsWin.h"
#include "image/ScreenConvert.h"

#include <utility>

CPaletteOwner BeginCaptureImage(HDC display) {
    g_hdcCapture.Create(display);
    DropCurrentImage();
    CPaletteOwner systemCopy;
    if (g_bPaletteDevice) {
        ReplaceImagePalette(CreateSystemPaletteCopy());
        systemCopy = CreateSystemPaletteCopy();
    }
    return systemCopy;
}

void SetHandedOverImage(CDibBlock saved, BITMAPINFO* savedHeader, CDibBlock full, BITMAPINFO* fullHeader) {
    // The two globals part here: g_hDib takes the full block, which PaintImageDcs paints from,
    // while g_lpDib points into saved, which CurrentImageForSave hands out.
    SetCurrentImage(full.Release(), savedHeader);
    KeepUntilUnused(saved.Release());  // freed once the current image moves on from it
    g_lpDib2 = fullHeader;
    // The size is that of full, not of the block g_lpDib points into.
    g_dwDibSize = DibTotalSize(&fullHeader->bmiHeader);
}

void PaintImageDcs(bool bFullColourToo) {
    if (!g_lpDib) return;
    // Only the dimensions come from g_lpDib; the block painted is g_hDib, a different one after a
    // hand-over.
    const int width = g_lpDib->bmiHeader.biWidth, height = g_lpDib->bmiHeader.biHeight;
    ReleaseDcBitmap(g_hdcImage);
    PaintCaptureInto(g_hdcImage, g_hDib, 0, 0, width, height);
    if (!bFullColourToo) return;
    ReleaseDcBitmap(g_hdcImage2);
    PaintCaptureInto(g_hdcImage2, g_hDib, 0, 0, width, height);
}

void PaintImageDcs(CBitmapOwner forImage, CBitmapOwner forImage2) {
    // With no current image, both bitmaps are deleted when the parameters are destroyed, and the
    // DCs stay as they were.
    if (!g_lpDib) return;
    const int width = g_lpDib->bmiHeader.biWidth, height = g_lpDib->bmiHeader.biHeight;
    PaintCaptureInto(g_hdcImage, std::move(forImage), g_hDib, 0, 0, width, height);
    PaintCaptureInto(g_hdcImage2, std::move(forImage2), g_hDib, 0, 0, width, height);
}
