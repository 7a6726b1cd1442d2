// Where the countdown window of a delayed capture stands: in the bottom-right corner of the work
// area of the monitor the pointer is on (clear of a taskbar and its clock there), with its size
// and margin scaled for that monitor. Pure rules, shared by the window and the host tests.
#pragma once

#include "base/wintypes.h"

#include <cstdint>
#include <vector>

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

// Whether the count has left the screen where it stood: shown is what the screen held there with
// the count up, now what it holds, both w x h pixels, row after row. A part that its owner has
// not repainted yet still holds whole lines of the count, so every row and every column inside
// the count's one-pixel border must differ from the count's somewhere. Each of those lines
// crosses both the border and the inside, so an area behind of either colour differs on it;
// the border's own lines are left out, as a black area behind would match them.
inline bool CountLeftTheScreen(const uint32_t* shown, const uint32_t* now, int w, int h) {
    if (w < 3 || h < 3) return true;
    std::vector<bool> rowDiffers(static_cast<size_t>(h), false), columnDiffers(static_cast<size_t>(w), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            if (shown[i] == now[i]) continue;
            rowDiffers[static_cast<size_t>(y)] = true;
            columnDiffers[static_cast<size_t>(x)] = true;
        }
    for (int y = 1; y < h - 1; ++y)
        if (!rowDiffers[static_cast<size_t>(y)]) return false;
    for (int x = 1; x < w - 1; ++x)
        if (!columnDiffers[static_cast<size_t>(x)]) return false;
    return true;
}
