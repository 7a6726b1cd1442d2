// The device contexts, bitmaps and palette of the current image and the last capture. Each is
// held by its owner: the long-lived memory DCs are bitmap slots, so that replacing a picture
// deletes the one it replaces exactly once. Windows only.
#pragma once

#include "framework/GdiOwners.h"
#include "image/Globals.h"

extern CDcOwner g_hdcScreen;      // DC of the whole display; every compatible bitmap is made from it
extern CBitmapSlot g_hdcCapture;  // the last capture; its bitmap is the capture bitmap
extern CBitmapSlot g_hdcImage;    // current image at the chosen depth (preview)
extern CBitmapSlot g_hdcImage2;   // current image in the display's colours
extern CPaletteOwner g_hPalette;  // logical palette of the image DCs
