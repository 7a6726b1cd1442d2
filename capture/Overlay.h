// The selection overlay: the inverted rubber band with its "W X H" label, drawn straight onto
// the screen, and the rectangle helpers shared with the edit windows.
#pragma once

#include "base/wintypes.h"
#include "framework/GdiOwners.h"

// One step of the area selection (timer 6): draws the band and label from the anchor to the
// cursor and erases those of the previous step.
void SelectionStep();

// The drawing part of a step, for a band that is not empty: inverts the band, erases the band
// and label of the previous step (none at the first step) and draws the "W X H" label; the
// band becomes the last band. The crop selection of the edit windows draws with it too.
void DrawSelectionBand(const RECT& band);

// Corners in order, negative coordinates made positive, right and bottom limited to the screen.
RECT* NormalizeRect(RECT* rc);

// Both corners through ScreenToClient of the window.
RECT* RectScreenToClient(HWND hwnd, RECT* rc);

// Makes the one-bit bitmap of a label of the given size. Tests replace it to see a label that
// cannot be made; null restores the real one. Answers the one it replaced.
using CreateLabelBitmapFn = CBitmapOwner (*)(SIZE size);
CreateLabelBitmapFn SetLabelBitmapFactory(CreateLabelBitmapFn create);
