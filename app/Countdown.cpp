#include "app/Countdown.h"

#include <string>

const char kCountdownClassName[] = "TessaryCountdown";

namespace {
const int kWidth = 120, kHeight = 48, kMargin = 16;

bool RegisterOnce(WNDPROC proc) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kCountdownClassName;
    registered = RegisterClassA(&wc) != 0;
    return registered;
}
}  // namespace

LRESULT CALLBACK CCountdownWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        char text[32] = "";
        GetWindowTextA(hwnd, text, sizeof text);
        RECT rc;
        GetClientRect(hwnd, &rc);
        SetBkMode(hdc, TRANSPARENT);
        DrawTextA(hdc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void CCountdownWindow::Show(int nSecondsLeft) {
    const std::string shown = "Capture in " + std::to_string(nSecondsLeft) + " s";
    const char* text = shown.c_str();
    if (!m_hWnd) {
        if (!RegisterOnce(WindowProc)) return;
        const int x = GetSystemMetrics(SM_CXSCREEN) - kWidth - kMargin;
        const int y = GetSystemMetrics(SM_CYSCREEN) - kHeight - kMargin;
        m_hWnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCountdownClassName, text,
                                 WS_POPUP | WS_BORDER, x, y, kWidth, kHeight, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        if (!m_hWnd) return;
        ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    } else {
        SetWindowTextA(m_hWnd, text);
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow(m_hWnd);
}

void CCountdownWindow::Hide() {
    if (!m_hWnd) return;
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    // What the window covered is painted again before any picture is taken.
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
