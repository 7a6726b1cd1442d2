// The colour-depth commands: the depth of the current image and of later captures and saves.
#include "base/Screen.h"
#include "app/ColorDepth.h"

#include "app/SettingsStore.h"
#include "app/res/resource.h"
#include "image/GlobalsWin.h"
#include "image/ScreenConvert.h"

#include <initializer_list>

bool g_b8BitMode = false;

void SetDepthCheckMarks(HWND hwndMain, UINT checkedId) {
    HMENU menu = GetMenu(hwndMain);
    if (!menu) return;
    for (UINT id : {IDM_DEPTH_24, IDM_DEPTH_8, IDM_DEPTH_16, IDM_DEPTH_4})
        CheckMenuItem(menu, id, MF_BYCOMMAND | (id == checkedId ? MF_CHECKED : MF_UNCHECKED));
}

void ApplyColorDepthCommand(HWND hwndMain, UINT id) {
    int depth = 24;
    switch (id) {
    case IDM_DEPTH_4: depth = 4; break;
    case IDM_DEPTH_8: depth = 8; break;
    case IDM_DEPTH_16: depth = 24; break;  // the check shows 16, the image stays at 24
    case IDM_DEPTH_24: depth = 24; break;
    default: return;
    }
    const bool bEightBit = id == IDM_DEPTH_8;
    // The 8-bit command records its own depth at the end; the others the depth they replace.
    if (!bEightBit) g_iLastDepth = g_iColorDepth;
    SetDepthCheckMarks(hwndMain, id);
    g_b8BitMode = bEightBit;
    g_iColorDepth = depth;
    if (g_lpDib) RenderAtDepth(g_hdcImage2, g_hdcImage, depth);
    InvalidateScreen();
    if (bEightBit) g_iLastDepth = 8;
}

UINT DepthCommandOfItem(int item) {
    switch (item) {
    case 4: return IDM_DEPTH_4;
    case 8: return IDM_DEPTH_8;
    case 16: return IDM_DEPTH_16;
    default: return IDM_DEPTH_24;
    }
}

void ChooseColorDepth(HWND hwndMain, UINT id) {
    ApplyColorDepthCommand(hwndMain, id);
    int item = 24;
    switch (id) {
    case IDM_DEPTH_4: item = 4; break;
    case IDM_DEPTH_8: item = 8; break;
    case IDM_DEPTH_16: item = 16; break;
    default: break;
    }
    // The user's own choice is remembered for the next run; the depths that saves force are not.
    if (CurrentSettings().colorDepth == item) return;
    CurrentSettings().colorDepth = item;
    StoreSettings(hwndMain);
}
