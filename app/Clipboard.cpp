#include "app/Clipboard.h"

#include "app/AppGlobals.h"
#include "image/DibClipboard.h"
#include "image/Globals.h"
#include "image/GlobalsWin.h"

namespace {

HHOOK s_hFilter = nullptr;
HWND s_hwndMain = nullptr;

bool IsCopyKey(const MSG& msg) {
    return msg.message == WM_KEYDOWN && msg.wParam == 'C' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
}

// Sees each message of the main dialog's loop before the dialog manager does. Keys for other
// windows of the program (the file dialog's name field) keep their own CTRL+C.
LRESULT CALLBACK CopyKeyFilter(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && msg && s_hwndMain && IsCopyKey(*msg) &&
        (msg->hwnd == s_hwndMain || IsChild(s_hwndMain, msg->hwnd))) {
        CopyCurrentImage(s_hwndMain);
        return TRUE;
    }
    return CallNextHookEx(s_hFilter, code, wParam, lParam);
}

}  // namespace

bool CopyCurrentImage(HWND hwndMain) {
    if (!g_bHaveImage || !g_lpDib) return false;
    const BITMAPINFOHEADER* header = &g_lpDib->bmiHeader;
    if (CopyDibToClipboard(hwndMain, header, DibBlockSizeAt(g_lpDib))) return true;
    // A block in a form the clipboard copy does not take (a compressed file's): the picture as
    // the image DC holds it, at 24 bits.
    CDibBlock block = DibFromDc(g_hdcImage2, header->biWidth, header->biHeight < 0 ? -header->biHeight : header->biHeight, 24);
    if (!block) return false;
    const auto* made = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
    const bool copied = CopyDibToClipboard(hwndMain, made, DibBlockSize(block.Get()));
    DibUnlock(block.Get());
    return copied;
}

void InstallCopyKey(HWND hwndMain) {
    RemoveCopyKey();
    s_hwndMain = hwndMain;
    s_hFilter = SetWindowsHookExA(WH_MSGFILTER, CopyKeyFilter, nullptr, GetCurrentThreadId());
}

void RemoveCopyKey() {
    if (s_hFilter) UnhookWindowsHookEx(s_hFilter);
    s_hFilter = nullptr;
    s_hwndMain = nullptr;
}
