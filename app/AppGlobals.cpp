#include "app/AppGlobals.h"

#include "base/WindowNames.h"

UINT g_uMsgTray = RegisterWindowMessageA(kMsgNameTray);
UINT g_uMsgSave = RegisterWindowMessageA(kMsgNameSave);
UINT g_uMsgPrint = RegisterWindowMessageA(kMsgNamePrint);

HINSTANCE g_hInstance = nullptr;
HWND g_hwndMain = nullptr;

CBitmapOwner g_hbmSplash;
