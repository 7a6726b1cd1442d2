#include "capture/CaptureState.h"

int g_cxScreen = 0;
int g_cyScreen = 0;

void MeasureScreen() {
    g_cxScreen = GetSystemMetrics(SM_CXSCREEN);
    g_cyScreen = GetSystemMetrics(SM_CYSCREEN);
}

RECT g_rcCapture = {};

void SetCaptureRect(const RECT& rc) { g_rcCapture = rc; }
bool g_bFullScreen = false;
bool g_bWindowCapture = false;
bool g_bAreaMode = false;
HWND g_hwndTarget = nullptr;
int g_cxCaptureLimit = 0;
int g_cyCaptureLimit = 0;
