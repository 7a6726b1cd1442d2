// Where the countdown window of a delayed capture stands: in the bottom-right corner of the work
// area of the monitor the pointer is on (clear of a taskbar and its clock there), with its size
// and margin scaled for that monitor. Pure rules, shared by the window and the host tests.
#pragma once

#include "base/wintypes.h"

// The window's size and its distance from the work area's edges at 100 % (96 dots per inch).
constexpr int kCountdownWidth = 120, kCountdownHeight = 48, kCountdownMargin = 16;
constexpr int kBaseDpi = 96;

// value, given at 96 dpi, for a monitor of dpi, rounded to the nearest pixel; an unknown dpi
// (0 or less) counts as 96.
inline int ScaleForDpi(int value, int dpi) {
    if (dpi <= 0) dpi = kBaseDpi;
    return (value * dpi + kBaseDpi / 2) / kBaseDpi;
}

// The window's rectangle in a work area of a monitor of dpi. In a work area too small for it,
// the window keeps its size and its top-left corner stays inside.
inline RECT CountdownRect(const RECT& workArea, int dpi) {
    const int cx = ScaleForDpi(kCountdownWidth, dpi), cy = ScaleForDpi(kCountdownHeight, dpi);
    const int margin = ScaleForDpi(kCountdownMargin, dpi);
    int x = workArea.right - margin - cx, y = workArea.bottom - margin - cy;
    if (x < workArea.left) x = workArea.left;
    if (y < workArea.top) y = workArea.top;
    RECT rc;
    rc.left = x;
    rc.top = y;
    rc.right = x + cx;
    rc.bottom = y + cy;
    return rc;
}
