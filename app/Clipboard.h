// CTRL+C in the main window: the current image goes to the clipboard as CF_DIB. The main
// window is a dialog whose keys go to its controls, so the key is taken from the dialog's
// message loop through a message filter hook of this thread.
#pragma once

#include "base/wintypes.h"

// Copies the current image to the clipboard; nothing (and nothing said) without an image.
// True when the clipboard holds it.
bool CopyCurrentImage(HWND hwndMain);

// Watches the dialog loop of hwndMain for CTRL+C; RemoveCopyKey stops watching.
void InstallCopyKey(HWND hwndMain);
void RemoveCopyKey();
