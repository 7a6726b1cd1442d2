// CTRL+C in the main window: the current image goes to the clipboard as CF_DIB. The main
// window is a dialog whose keys go to its controls, so each control takes the key for it.
#pragma once

#include "base/wintypes.h"

// Copies the current image to the clipboard; nothing (and nothing said) without an image.
// True when the clipboard holds it.
bool CopyCurrentImage(HWND hwndMain);

// CTRL+C for a window of the main dialog (the dialog itself when no control has the focus, as
// after a capture restores it): copies and returns true; any other message returns false.
bool TakeCopyKey(HWND hwndMain, UINT message, WPARAM wParam);

// The controls of hwndMain take CTRL+C (those subclassed already excepted); RemoveCopyKey
// gives them their own procedures back.
void InstallCopyKey(HWND hwndMain);
void RemoveCopyKey();
