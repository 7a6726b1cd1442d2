/*
 * Storage for the shared capture state, zero, false or null at start.
 */
#include "capture/CaptureState.h"

int g_cxScreen = 0;
int g_cyScreen = 0;

RECT g_rcCapture = {};
bool g_bFullScreen = false;
bool g_bWindowCapture = false;
bool g_bAreaMode = false;
HWND g_hwndTarget = nullptr;
int g_cxCaptureLimit = 0;
int g_cyCaptureLimit = 0;
