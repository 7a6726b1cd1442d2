// Definitions of the window-system globals declared in GlobalsWin.h.
#include "image/GlobalsWin.h"

CDcOwner g_hdcScreen;
CBitmapSlot g_hdcCapture;
CBitmapSlot g_hdcImage;
CBitmapSlot g_hdcImage2;
CPaletteOwner g_hPalette;
