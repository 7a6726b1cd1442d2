// Process-wide state of the program's own windows. The capture driver's state is in
// capture/CaptureState.h, the edit windows' in edit/EditState.h, the current image's in
// image/Globals.h and image/GlobalsWin.h; all are included here for the program's files. Start
// values are those the program has before the main dialog sets them up.
#pragma once

#include "base/wintypes.h"
#include "capture/CaptureState.h"
#include "edit/EditState.h"
#include "framework/GdiOwners.h"
#include "image/Globals.h"
#include "image/GlobalsWin.h"

// ---- Registered messages, all of the program's (registered before the application object is
// built; Keytrap registers its own by the same names of base/WindowNames.h) ----
extern UINT g_uMsgTray;      // the tray icon's notifications
extern UINT g_uMsgSave;      // an edit window asks for its image to be saved
extern UINT g_uMsgPrint;     // an edit window asks for the image to be printed
extern UINT g_uMsgKeyboard;  // Keytrap: a hot key was pressed

// ---- The current image as the main window knows it ----
extern bool g_bUnsaved;  // captured or handed over and not saved since; false

// ---- Preview ----
extern CBitmapOwner g_hbmSplash;  // the splash bitmap loaded by the last paint that showed it; none
extern bool g_bStartSplash;       // no image has been shown yet; true
