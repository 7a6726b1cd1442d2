// Definitions of the portable globals declared in Globals.h.
#include "image/Globals.h"

DibHandle g_hDib = nullptr;
BITMAPINFO* g_lpDib = nullptr;
DWORD g_dwDibSize = 0;
BITMAPFILEHEADER g_bmfHeader = {};
BITMAPINFO* g_lpDib2 = nullptr;

int g_iColorDepth = 24;
int g_iLastDepth = 24;
std::atomic<bool> g_bGifBusy{false};
bool g_bSplash = false;
bool g_bHaveImage = false;
bool g_bFromCaptureCommand = false;
int g_cxDraw = 0;
int g_cyDraw = 0;
bool g_bPaletteDevice = false;
int g_nSysPalSize = 0;
