#include "base/Screen.h"

#include "base/wintypes.h"

namespace {

BOOL CALLBACK InvalidateTree(HWND hwnd, LPARAM) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

}  // namespace

void InvalidateScreen() {
    InvalidateRect(nullptr, nullptr, TRUE);
    RedrawWindow(GetDesktopWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    EnumWindows(InvalidateTree, 0);
}
