// The Open command of the main window, as a free function on the main window's handle so that
// the tests run it without the dialog.
#pragma once

#include "base/wintypes.h"
#include "image/BmpOpen.h"  // kNoImageText, the text of a file that gives no image

#include <string>

// Runs the open dialog (BMP and PNG files); true with the chosen full path when the user chose a file.
bool RunOpenDialog(std::string* path);

// The open dialog as the Open commands run it (the tests' replacement, if any).
bool ChooseBmpFile(std::string* path);

// For tests: replaces the open dialog (null restores it). Returns the previous one.
using OpenDialogRunner = bool (*)(std::string* path);
OpenDialogRunner SetOpenDialogRunner(OpenDialogRunner runner);

// The Open command: a BMP file the user chooses becomes the current image, shown in the
// preview of hwndMain; the previous image is released. A file that cannot be read leaves
// everything as it was (the reader tells the user why).
void RunOpenCommand(HWND hwndMain);
