// Moving a picture between device contexts and packed images at a chosen colour depth. The
// colour reduction is the platform's (GetDIBits with DIB_RGB_COLORS). Windows only.
#pragma once

#include "base/wintypes.h"
#include "framework/GdiOwners.h"
#include "image/PackedDib.h"

// Converts the bitmap selected into hdc to a new packed image at depth (limited to 4..24);
// g_lpDib2 names its header; returns its pixel bits. The conversion before it is freed unless
// the current image (g_lpDib) still uses it.
BYTE* ConvertDcToDib(HDC hdc, int depth);

// The bitmap selected into hdc as a new packed image at depth (limited to 4..24), owned by the
// caller and locked (DibLock gives its header); empty when it cannot be made. Touches neither
// g_lpDib2 nor g_bSplash.
CDibBlock ConvertDcToBlock(HDC hdc, int depth);

// A block that the current image (g_lpDib) names and nothing else owns: it is freed with the
// conversion blocks once neither g_lpDib nor g_lpDib2 names it.
void KeepUntilUnused(DibHandle block);

// ConvertDcToDib(hdcSrc, depth), then draws the result 1:1 into hdcDst (if any) at
// g_cxDraw x g_cyDraw. Returns the bits.
BYTE* RenderAtDepth(HDC hdcSrc, HDC hdcDst, int depth);

// Gives the slot a new cx x cy bitmap (deleting the one it held), fills hDib again from the
// capture bitmap at the block's own depth and paints it into the slot at (x, y). Returns TRUE.
BOOL PaintCaptureInto(CBitmapSlot& slot, DibHandle hDib, int x, int y, int cx, int cy);
// The same into a bitmap made beforehand (at least cx x cy, compatible with the display).
BOOL PaintCaptureInto(CBitmapSlot& slot, CBitmapOwner bitmap, DibHandle hDib, int x, int y, int cx, int cy);

// Gives the slot a 10 x 10 bitmap and deletes the one it held. Returns TRUE.
BOOL ReleaseDcBitmap(CBitmapSlot& slot);

// What PrepareSaveDepth makes for a cx x cy picture, made beforehand by a caller that must
// know it can be had before it lets the previous picture go: a work bitmap and a packed image
// at the chosen depth. Either may be empty when it could not be made (Complete tells).
struct SaveDepthWork {
    CBitmapOwner bitmap;
    CDibBlock packed;
    bool Complete() const { return bitmap && packed; }
};
SaveDepthWork MakeSaveDepthWork(int cx, int cy);

// Applies the chosen depth (g_iColorDepth, 16 taken as 24, 8 while a GIF save runs) to the
// current image: sets g_bmfHeader and g_dwDibSize for a cx x cy image at that depth and redraws
// hdcSrc from the current image. Returns hdcSrc, or NULL when a picture's memory could not be
// made: g_bSplash is then set, and the caller ends the program through the main window's host.
// With made (from MakeSaveDepthWork for the same size and depth) it uses that memory.
HDC PrepareSaveDepth(HDC hdcSrc, int cx, int cy, SaveDepthWork* made = nullptr);

// Conversion blocks that ConvertDcToDib made and has not freed (for leak tests).
long LiveConversionBlocks();
// Frees every conversion block; g_lpDib2, and g_lpDib if it named one, become NULL. For the
// end of the program.
void FreeConversionBlocks();

// How the whole screen is invalidated (InvalidateRect with no window); tests replace it to
// observe the calls. Null restores the default. Returns the previous one.
using ScreenInvalidator = void (*)();
ScreenInvalidator SetScreenInvalidator(ScreenInvalidator invalidator);
