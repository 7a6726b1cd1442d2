/*
 * Holds the main window's shared variables; the four message numbers are registered during static
 * initialization, before WinMain runs.
 */
#include "app/AppGlobals.h"

#include "base/WindowNames.h"

UINT g_uMsgTray = RegisterWindowMessageA(kMsgNameTray);
UINT g_uMsgSave = RegisterWindowMessageA(kMsgNameSave);
UINT g_uMsgPrint = RegisterWindowMessageA(kMsgNamePrint);
UINT g_uMsgKeyboard = RegisterWindowMessageA(kMsgNameKeyboard);

bool g_bUnsaved = false;

CBitmapOwner g_hbmSplash;
bool g_bStartSplash = true;
