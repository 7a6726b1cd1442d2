#include "capture/CaptureState.h"

int g_cxScreen = 0;
int g_cyScreen = 0;

RECT g_rcCapture = {};
bool g_bFullScreen = false;
bool g_bWindowCapture = false;
bool g_bAreaMode = false;
int g_nClicks = 0;
HWND g_hwndTarget = nullptr;
HWND g_hwndPrevTarget = nullptr;
RECT g_rcLastBand = {};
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
