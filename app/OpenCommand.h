// The Open command of the main window, as a free function on the main window's handle so that
// the tests run it without the dialog.
#pragma once

#include "base/wintypes.h"

#include <string>

// Runs the open dialog (BMP files); true with the chosen full path when the user chose a file.
bool RunOpenDialog(std::string* path);

// For tests: replaces the open dialog (null restores it). Returns the previous one.
using OpenDialogRunner = bool (*)(std::string* path);
OpenDialogRunner SetOpenDialogRunner(OpenDialogRunner runner);

// The Open command: a BMP file the user chooses becomes the current image, shown in the
// preview of hwndMain; the previous image is released. A file that cannot be read leaves
// everything as it was (the reader tells the user why).
void RunOpenCommand(HWND hwndMain);

// The text shown when a file that passed the reader's checks still gives no image.
extern const char kNoImageText[];
