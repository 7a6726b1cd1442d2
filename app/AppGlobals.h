// Process-wide state of the main window, the capture driver and the selection overlay (the
// image core's own state is in image/Globals.h). Start values are those the program has
// before the main dialog sets them up.
#pragma once

#include "base/wintypes.h"
#include "image/Globals.h"

// ---- Registered messages (registered before the application object is built) ----
extern UINT g_uMsgTray;   // "WM_MYTRAY": the tray icon's notifications
extern UINT g_uMsgSave;   // "WM_MYSAVE": an edit window asks for its image to be saved
extern UINT g_uMsgPrint;  // "WM_MYPRINT": an edit window asks for the image to be printed

// ---- The display and the program ----
extern int g_cxScreen;  // screen size in pixels; 0 until the main dialog is built
extern int g_cyScreen;
extern HINSTANCE g_hInstance;  // the program's instance; NULL

// ---- Edit windows (only their handles so far: captures hide and restore them) ----
constexpr int kEditWindows = 5;
extern HWND g_hwndEdit[kEditWindows];  // all NULL
extern int g_iCurEdit;                 // slot of the current edit window; 0
extern bool g_bResizedImage;           // the hand-over brings an edit window's resized image; false
extern int g_cxResized;                // that image's size; 0
extern int g_cyResized;

// ---- Current image and preview ----
extern bool g_bUnsaved;       // the current image was captured or handed over and not saved; false
extern bool g_bStartSplash;   // no image has been shown yet; true
extern HBITMAP g_hbmSplash;   // the splash bitmap loaded by the last paint that showed it; NULL

// ---- Capture driver ----
extern RECT g_rcCapture;         // capture rectangle, screen coordinates; empty
extern bool g_bFullScreen;       // the pending capture is of the whole screen; false
extern bool g_bWindowCapture;    // a window capture is choosing its window; false
extern bool g_bAreaMode;         // an area selection is under way; false
extern int g_nClicks;            // presses counted during an area selection, at most 2; 0
extern HWND g_hwndTarget;        // window under the cursor during a window capture; NULL
extern HWND g_hwndPrevTarget;    // window highlighted at the previous tick; NULL
extern RECT g_rcLastBand;        // previous highlight (window capture) or band (area); empty
extern HBITMAP g_hbmScreenCopy;  // screen copy held during a window capture; NULL
extern int g_cxCaptureLimit;     // right and bottom limits of the capture; 0
extern int g_cyCaptureLimit;

// ---- Selection overlay ----
extern POINT g_ptAnchor;          // first corner (cursor at the first click)
extern POINT g_ptCursor;          // opposite corner, read at each step
extern bool g_bFirstBandStep;     // no previous band or label to erase; true
extern int g_nSelWidth;           // size of the current band
extern int g_nSelHeight;
extern POINT g_ptLabel;           // top-left of the current label
extern SIZE g_sizeLabel;          // size of the current label's text
extern char g_szLastLabel[50];    // text of the previous label ("" for none)
extern int g_nLastLabelLen;
extern POINT g_ptLastLabel;
extern SIZE g_sizeLastLabel;
