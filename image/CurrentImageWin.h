// The current image's owner, its window-system part: the start of every new image, the
// hand-over's form of a new image, and the image DCs painted from it. Windows only.
#pragma once

#include "framework/GdiOwners.h"
#include "image/CurrentImage.h"

// The start of every new current image (a capture, an edit window's hand-over): the previous
// image goes (its bitmap out of its DC first) and a new memory DC compatible with display
// comes. On a palette display the image palette becomes a fresh copy of the system palette,
// and the owner returned holds a second copy to read the screen through; elsewhere it holds
// none.
CPaletteOwner BeginCaptureImage(HDC display);

// An edit window's picture becomes the current image: the block written by a save is saved
// (at the save's depth, kept until the current image moves on from it), the block the image
// DCs are painted from is full (24 bits), whose size g_dwDibSize takes. Both are locked.
void SetHandedOverImage(CDibBlock saved, BITMAPINFO* savedHeader, CDibBlock full, BITMAPINFO* fullHeader);

// The preview's image DC (and with bFullColourToo the full-colour one) painted afresh from the
// capture bitmap at the current image's size.
void PaintImageDcs(bool bFullColourToo);
// The same for both image DCs, into bitmaps made beforehand at the current image's size.
void PaintImageDcs(CBitmapOwner forImage, CBitmapOwner forImage2);
