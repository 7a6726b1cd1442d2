// The hand-over of an edit window's picture to the main window, which then saves it as its
// own current image.
#pragma once

#include "base/wintypes.h"

// The picture of the current edit slot (g_iCurEdit; iSlot has no further effect) becomes the
// current image, as if it had been captured: capture bitmap, image DCs, current image and file
// header. Every picture it needs is made before the current image goes: FALSE, with the user
// told and nothing changed, when the memory left cannot hold them; FALSE also when a later step
// fails (the program then ends).
BOOL HandOverEditImage(RECT rcSel, HDC hdcView, int iSlot);

// The edit window's part of a GIF save that it asked for (g_bSaveFromEdit): a 24-bit slot is
// handed over again at 8 bits, and the slot itself goes to 8 bits. Runs on the user-interface
// thread before the GIF job takes its copy of the picture. False when the picture could not be
// handed over (the user has been told, or the program is ending): there is nothing to save.
bool PrepareEditSlotForGif();

// The current slot's image was stretched with the Resize dialog (a capture repeated from it
// keeps that size): what the main window hands its capture driver.
bool CurrentEditSlotResized();
