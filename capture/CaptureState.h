// Process-wide state of the capture driver that other parts read, and the display's size that
// the captures and the overlay clip to. What only the driver uses is its own (CCaptureDriver),
// the band's is the band object's (Overlay.h). Start values are those the program has before the main dialog sets them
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
extern HWND g_hwndTarget;      // window under the cursor during a window capture; NULL
extern int g_cxCaptureLimit;   // right and bottom limits of the capture; 0
extern int g_cyCaptureLimit;
