#include "app/AppGlobals.h"

UINT g_uMsgTray = RegisterWindowMessageA("WM_MYTRAY");
UINT g_uMsgSave = RegisterWindowMessageA("WM_MYSAVE");
UINT g_uMsgPrint = RegisterWindowMessageA("WM_MYPRINT");

int g_cxScreen = 0;
int g_cyScreen = 0;
HINSTANCE g_hInstance = nullptr;

HWND g_hwndEdit[kEditWindows] = {};
int g_iCurEdit = 0;
bool g_bResizedImage = false;
int g_cxResized = 0;
int g_cyResized = 0;

bool g_bUnsaved = false;
bool g_bStartSplash = true;
HBITMAP g_hbmSplash = nullptr;

RECT g_rcCapture = {};
bool g_bFullScreen = false;
bool g_bWindowCapture = false;
bool g_bAreaMode = false;
int g_nClicks = 0;
HWND g_hwndTarget = nullptr;
HWND g_hwndPrevTarget = nullptr;
RECT g_rcLastBand = {};
HBITMAP g_hbmScreenCopy = nullptr;
int g_cxCaptureLimit = 0;
int g_cyCaptureLimit = 0;

POINT g_ptAnchor = {};
POINT g_ptCursor = {};
bool g_bFirstBandStep = true;
int g_nSelWidth = 0;
int g_nSelHeight = 0;
POINT g_ptLabel = {};
SIZE g_sizeLabel = {};
char g_szLastLabel[50] = "";
int g_nLastLabelLen = 0;
POINT g_ptLastLabel = {};
SIZE g_sizeLastLabel = {};
