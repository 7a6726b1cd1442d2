// The program's two palette builders, and the replacement of the image palette. Windows only.
#pragma once

#include "base/wintypes.h"
#include "framework/GdiOwners.h"
#include "image/PackedDib.h"

// A copy of the display's system palette (256 entries on a palette display, else SIZEPALETTE
// entries); empty when it cannot be made.
CPaletteOwner CreateSystemPaletteCopy();

// A 256-entry palette from the colour table of a packed image (entries past the image's colour
// count black), which becomes g_hPalette; returned too. The palette it replaces is taken out of
// the image DCs and deleted.
HPALETTE CreateDibPalette256(DibHandle hDib);

// Makes palette the image palette g_hPalette and deletes the previous one, after putting the
// default palette in its place in g_hdcScreen, g_hdcImage, g_hdcImage2 and g_hdcCapture.
void ReplaceImagePalette(CPaletteOwner palette);
