// The selection overlay: the inverted rubber band with its "W X H" label, drawn straight onto
// the screen, and the rectangle helpers shared with the edit windows.
#pragma once

#include "base/wintypes.h"

// One step of the area selection (timer 6): draws the band and label from the anchor to the
// cursor and erases those of the previous step.
void SelectionStep();

// The drawing part of a step, for a band that is not empty: inverts the band, erases the band
// and label of the previous step (none at the first step) and draws the "W X H" label; the
// band becomes the last band. The crop selection of the edit windows draws with it too.
void DrawSelectionBand(const RECT& band);

// Corners in order, then clipped to the desktop (every monitor); coordinates keep their sign.
RECT* NormalizeRect(RECT* rc);

// Both corners through ScreenToClient of the window.
RECT* RectScreenToClient(HWND hwnd, RECT* rc);
