// The hand-over of an edit window's picture to the main window, which then saves it as its
// own current image.
#pragma once

#include "base/wintypes.h"

// The picture of the current edit slot (g_iCurEdit; iSlot has no further effect) becomes the
// current image, as if it had been captured: capture bitmap, image DCs, current image and file
// header. FALSE when its memory could not be made (the program then ends).
BOOL HandOverEditImage(RECT rcSel, HDC hdcView, int iSlot);

// The edit window's part of a GIF save that it asked for (g_bSaveFromEdit): a 24-bit slot is
// handed over again at 8 bits, and the slot itself goes to 8 bits. Runs on the user-interface
// thread before the GIF job takes its copy of the picture.
void PrepareEditSlotForGif();

// The current slot's image was stretched with the Resize dialog (a capture repeated from it
// keeps that size): what the main window hands its capture driver.
bool CurrentEditSlotResized();
