#include "app/Clipboard.h"

#include "app/AppGlobals.h"
#include "app/res/resource.h"
#include "image/DibClipboard.h"
#include "image/Globals.h"
#include "framework/Subclass.h"
#include "image/GlobalsWin.h"

#include <memory>
#include <vector>

namespace {

bool IsCopyKey(UINT message, WPARAM wParam) {
    return message == WM_KEYDOWN && wParam == 'C' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
}

// One control of the main window: CTRL+C there copies the image, every other key is its own.
class CCopyKeyControl : public CSubclass {
public:
    explicit CCopyKeyControl(HWND hwndMain) : m_hwndMain(hwndMain) {}

protected:
    LRESULT OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (TakeCopyKey(m_hwndMain, message, wParam)) return 0;
        return CallOriginal(message, wParam, lParam);
    }

private:
    HWND m_hwndMain;
};

std::vector<std::unique_ptr<CCopyKeyControl>> s_controls;

BOOL CALLBACK TakeControl(HWND hwnd, LPARAM hwndMain) {
    auto control = std::make_unique<CCopyKeyControl>(reinterpret_cast<HWND>(hwndMain));
    // A control that another part of the window has subclassed already keeps its own keys.
    if (GetParent(hwnd) == reinterpret_cast<HWND>(hwndMain) && control->Subclass(hwnd))
        s_controls.push_back(std::move(control));
    return TRUE;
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

bool TakeCopyKey(HWND hwndMain, UINT message, WPARAM wParam) {
    if (message == WM_KEYDOWN && wParam == 'S' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        // The quick save runs as the main window's command, after the key's own handling.
        PostMessageA(hwndMain, WM_COMMAND, IDM_QUICK_SAVE, 0);
        return true;
    }
    if (!IsCopyKey(message, wParam)) return false;
    CopyCurrentImage(hwndMain);
    return true;
}

void InstallCopyKey(HWND hwndMain) {
    RemoveCopyKey();
    EnumChildWindows(hwndMain, TakeControl, reinterpret_cast<LPARAM>(hwndMain));
}

void RemoveCopyKey() { s_controls.clear(); }
