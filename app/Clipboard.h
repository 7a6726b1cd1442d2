// CTRL+C in the main window: the current image goes to the clipboard as CF_DIB. The main
// window is a dialog whose keys go to its controls, so each control takes the key for it.
#pragma once

#include "base/wintypes.h"

// Copies the current image to the clipboard; nothing (and nothing said) without an image.
// True when the clipboard holds it.
bool CopyCurrentImage(HWND hwndMain);

// The controls of hwndMain take CTRL+C (those subclassed already excepted); RemoveCopyKey
// gives them their own procedures back.
void InstallCopyKey(HWND hwndMain);
void RemoveCopyKey();
