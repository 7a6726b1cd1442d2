// Definitions of the window-system globals declared in Globals.h.
#include "image/Globals.h"

HDC g_hdcScreen = nullptr;
HDC g_hdcCapture = nullptr;
HBITMAP g_hbmCapture = nullptr;
HDC g_hdcImage = nullptr;
HDC g_hdcImage2 = nullptr;
HPALETTE g_hPalette = nullptr;
HWND g_hwndMain = nullptr;
