// The colour-depth commands of the main window's "Color Depth" menu, as free functions on the
// main window's handle so that the Save command and the tests reach them without the dialog.
#pragma once

#include "base/wintypes.h"

// The 8-bit item was chosen last (or a GIF save chose 8 bits): captures are taken at 8 bits;
// false.
extern bool g_b8BitMode;

// Puts the check mark on item checkedId of the main window's depth menu and takes it off the
// other three (in the order 24, 8, 16, 4).
void SetDepthCheckMarks(HWND hwndMain, UINT checkedId);

// Runs the depth command of menu item id (IDM_DEPTH_4, _8, _16 or _24): check marks,
// g_b8BitMode, g_iColorDepth, g_iLastDepth, and the current image re-rendered at the new depth.
// "16 Bit" renders at 24: the main window never makes 16-bit images.
void ApplyColorDepthCommand(HWND hwndMain, UINT id);

// The user's choice of a depth item in the menu: applied as above and remembered for the next
// run (the settings are written when it differs from the stored one).
void ChooseColorDepth(HWND hwndMain, UINT id);

// The menu command of a depth item (4, 8, 16 or 24; anything else: 24).
UINT DepthCommandOfItem(int item);
