#include "base/Screen.h"

#include "base/DeskRules.h"
#include "base/wintypes.h"

namespace {

BOOL CALLBACK InvalidateTree(HWND hwnd, LPARAM) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rc, LPARAM data) {
    reinterpret_cast<std::vector<RECT>*>(data)->push_back(*rc);
    return TRUE;
}

RECT PrimaryRect() {
    return DeskFromMetrics(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

RECT RectOfMonitor(HMONITOR monitor) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoA(monitor, &info)) return PrimaryRect();
    return info.rcMonitor;
}

}  // namespace

RECT DesktopRect() {
    const int cx = GetSystemMetrics(SM_CXVIRTUALSCREEN), cy = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (cx <= 0 || cy <= 0) return PrimaryRect();
    return DeskFromMetrics(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), cx, cy);
}

RECT MonitorRectOf(HWND hwnd) {
    if (!hwnd) return PrimaryRect();
    return RectOfMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

RECT MonitorRectAtPointer() {
    POINT pt;
    if (!GetCursorPos(&pt)) return PrimaryRect();
    return RectOfMonitor(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST));
}

std::vector<RECT> MonitorRects() {
    std::vector<RECT> rects;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&rects));
    if (rects.empty()) rects.push_back(PrimaryRect());
    return rects;
}

void InvalidateScreen() {
    InvalidateRect(nullptr, nullptr, TRUE);
    RedrawWindow(GetDesktopWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    EnumWindows(InvalidateTree, 0);
}
