// The count window of a delayed capture as a user sees it: where it stands on the desk.
#pragma once

#include "base/wintypes.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary_e2e {

// The count window, when one is shown.
inline HWND CountWindow() {
    HWND hwnd = FindWindowA("TessaryCountdown", nullptr);
    return hwnd && IsWindowVisible(hwnd) ? hwnd : nullptr;
}

// The monitor's scale, as the platform reports it (96 where it cannot).
inline int MonitorDpiOf(HMONITOR monitor) {
    typedef HRESULT(WINAPI * GetDpiForMonitorFn)(HMONITOR, int, UINT*, UINT*);
    HMODULE shcore = LoadLibraryA("shcore.dll");
    auto getDpi = shcore ? reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                         : nullptr;
    UINT x = 0, y = 0;
    const bool known = getDpi && SUCCEEDED(getDpi(monitor, 0, &x, &y)) && x > 0;
    if (shcore) FreeLibrary(shcore);
    return known ? static_cast<int>(x) : 96;
}

// The count stands in the bottom-right corner of the work area of the monitor that holds
// pointer, 16 pixels (at 100 %) from its right and bottom edges, 120 x 48 at 100 % and
// scaled as that monitor is: at dpi when it is given, else as this program sees the monitor.
inline ::testing::AssertionResult CountInCornerOfWorkAreaAt(HWND count, POINT pointer, int knownDpi = 0) {
    HMONITOR monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    RECT rc{};
    if (!count || !GetWindowRect(count, &rc) || !GetMonitorInfoA(monitor, &info))
        return ::testing::AssertionFailure() << "no count window or no monitor";
    const RECT& work = info.rcWork;
    const int dpi = knownDpi > 0 ? knownDpi : MonitorDpiOf(monitor);
    const int margin = 16 * dpi / 96;
    auto text = [&] {
        char line[160];
        wsprintfA(line, "count %d,%d - %d,%d; work area %d,%d - %d,%d; %d dpi", static_cast<int>(rc.left),
                  static_cast<int>(rc.top), static_cast<int>(rc.right), static_cast<int>(rc.bottom),
                  static_cast<int>(work.left), static_cast<int>(work.top), static_cast<int>(work.right),
                  static_cast<int>(work.bottom), dpi);
        return std::string(line);
    };
    if (rc.left < work.left || rc.top < work.top || rc.right > work.right || rc.bottom > work.bottom)
        return ::testing::AssertionFailure() << "not inside the work area: " << text();
    const int gapX = work.right - rc.right, gapY = work.bottom - rc.bottom;
    if (gapX < margin - 1 || gapX > margin + 1 || gapY < margin - 1 || gapY > margin + 1)
        return ::testing::AssertionFailure() << "not in its bottom-right corner: " << text();
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    if (cx < 120 * dpi / 96 - 1 || cx > 120 * dpi / 96 + 1 || cy < 48 * dpi / 96 - 1 || cy > 48 * dpi / 96 + 1)
        return ::testing::AssertionFailure() << "not the monitor's size: " << text();
    return ::testing::AssertionSuccess();
}

}  // namespace tessary_e2e
