// Process-wide state of the capture driver and the selection overlay, and the display's size
// that both clip to. Start values are those the program has before the main dialog sets them
// up. Windows only.
#pragma once

#include "base/wintypes.h"

// ---- The display ----
extern int g_cxScreen;  // screen size in pixels; 0 until the main dialog is built
extern int g_cyScreen;

// ---- Capture driver ----
extern RECT g_rcCapture;       // capture rectangle, screen coordinates; empty
extern bool g_bFullScreen;     // the pending capture is of the whole screen; false
extern bool g_bWindowCapture;  // a window capture is choosing its window; false
extern bool g_bAreaMode;       // an area selection is under way; false
extern int g_nClicks;          // presses counted during an area selection, at most 2; 0
extern HWND g_hwndTarget;      // window under the cursor during a window capture; NULL
extern HWND g_hwndPrevTarget;  // window highlighted at the previous tick; NULL
extern RECT g_rcLastBand;      // previous highlight (window capture) or band (area); empty
extern int g_cxCaptureLimit;   // right and bottom limits of the capture; 0
extern int g_cyCaptureLimit;

// ---- Selection overlay ----
extern POINT g_ptAnchor;        // first corner (cursor at the first click)
extern POINT g_ptCursor;        // opposite corner, read at each step
extern bool g_bFirstBandStep;   // no previous band or label to erase; true
extern int g_nSelWidth;         // size of the current band
extern int g_nSelHeight;
extern POINT g_ptLabel;         // top-left of the current label
extern SIZE g_sizeLabel;        // size of the current label's text
extern char g_szLastLabel[50];  // text of the previous label ("" for none)
extern int g_nLastLabelLen;
extern POINT g_ptLastLabel;
extern SIZE g_sizeLastLabel;
