#include "app/Countdown.h"

#include "app/CountdownRules.h"

#include <string>
#include <vector>

const char kCountdownClassName[] = "TessaryCountdown";

namespace {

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

// The system's DPI: what every monitor has before Windows 8.1, and the scale of the system's
// metrics.
int SystemDpi() {
    CDcOwner screen = CDcOwner::Display();
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    return dpi > 0 ? dpi : kBaseDpi;
}

// The monitor's own DPI (Windows 8.1 and later), else the system's.
int MonitorDpi(HMONITOR monitor) {
    typedef HRESULT(WINAPI * GetDpiForMonitorFn)(HMONITOR, int, UINT*, UINT*);
    static GetDpiForMonitorFn getDpi = [] {
        HMODULE shcore = LoadLibraryA("shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT dpiX = 0, dpiY = 0;
    const int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    if (getDpi && monitor && SUCCEEDED(getDpi(monitor, kEffectiveDpi, &dpiX, &dpiY)) && dpiX > 0)
        return static_cast<int>(dpiX);
    return SystemDpi();
}

// The work area of the monitor under the pointer (the primary's when the pointer cannot be read).
HMONITOR PointerMonitor(RECT* workArea) {
    POINT pt = {0, 0};
    GetCursorPos(&pt);
    HMONITOR monitor = MonitorFromPoint(pt, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoA(monitor, &info)) *workArea = info.rcWork;
    else if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, workArea, 0))
        SetRect(workArea, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return monitor;
}

// The system's message font at the monitor's scale (the system's metrics are at its own DPI).
HFONT CreateCountFont(int dpi) {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    LOGFONTA font = metrics.lfMessageFont;
    font.lfHeight = MulDiv(font.lfHeight, dpi, SystemDpi());
    return CreateFontIndirectA(&font);
}

// The screen's pixels in rc (32 bits each, top row first), as a capture reads them.
bool ReadScreen(const RECT& rc, std::vector<uint32_t>* pixels) {
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    if (cx <= 0 || cy <= 0) return false;
    CWindowDcOwner screen(nullptr, CWindowDcOwner::Client);
    if (!screen.Get()) return false;
    CDcOwner memory = CDcOwner::CompatibleWith(screen);
    CGdiOwner<HBITMAP> bitmap(CreateCompatibleBitmap(screen, cx, cy));
    if (!memory || !bitmap) return false;
    {
        CSelectGuard select(memory, bitmap.Get());
        if (!BitBlt(memory, 0, 0, cx, cy, screen, rc.left, rc.top, SRCCOPY)) return false;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    pixels->assign(static_cast<size_t>(cx) * static_cast<size_t>(cy), 0);
    return GetDIBits(memory, bitmap.Get(), 0, cy, pixels->data(), &info, DIB_RGB_COLORS) == cy;
}

// How long a capture waits at most for what the count covered to be repainted: a program behind
// it that is busy must not hold the picture up for long.
const DWORD kRepaintWaitMs = 2000;

}  // namespace

LRESULT CALLBACK CCountdownWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (message == WM_PAINT) {
        const auto* self = reinterpret_cast<const CCountdownWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        char text[32] = "";
        GetWindowTextA(hwnd, text, sizeof text);
        RECT rc;
        GetClientRect(hwnd, &rc);
        SetBkMode(hdc, TRANSPARENT);
        {
            CSelectGuard font(hdc, self ? self->m_font.Get() : nullptr);
            DrawTextA(hdc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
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
        // Where the user looks, clear of the taskbar and its clock, as large as the monitor's
        // other text.
        RECT work;
        const int dpi = MonitorDpi(PointerMonitor(&work));
        const RECT rc = CountdownRect(work, dpi);
        m_font.Reset(CreateCountFont(dpi));
        m_hWnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCountdownClassName, text,
                                 WS_POPUP | WS_BORDER, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), this);
        if (!m_hWnd) {
            m_font.Reset();
            return;
        }
        ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    } else {
        SetWindowTextA(m_hWnd, text);
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow(m_hWnd);
}

void CCountdownWindow::Hide() {
    if (!m_hWnd) return;
    RECT rc{};
    GetWindowRect(m_hWnd, &rc);
    std::vector<uint32_t> shown, now;
    const bool read = ReadScreen(rc, &shown);
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    m_font.Reset();
    // What the window covered is repainted by its owners, each in its own thread. No update is
    // forced from here (RDW_UPDATENOW): that erases the desktop of another process from this one,
    // which under load used up the desktop's repaint and left the count on the screen.
    RedrawWindow(nullptr, &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // No picture is taken before the count has left the screen (or the wait's bound has passed):
    // on a slow machine the owners repaint late.
    if (!read) return;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kRepaintWaitMs) {
        if (!ReadScreen(rc, &now) ||
            CountLeftTheScreen(shown.data(), now.data(), rc.right - rc.left, rc.bottom - rc.top))
            return;
        Sleep(10);
    }
}
