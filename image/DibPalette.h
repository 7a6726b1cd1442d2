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

// Selects g_hPalette (when there is one) into one of the four long-lived DCs above and
// realises the DC's palette; RealizePalette's answer. The palette stays selected there, so that
// later StretchDIBits into the DC, GetDIBits from it and RealizePalette on it map through the
// image palette, until ReplaceImagePalette takes it out. Any other DC is left alone (GDI_ERROR):
// a DC that is not swept gets the palette only through a CPaletteGuard.
UINT KeepImagePaletteIn(HDC dc, BOOL bBackground);
