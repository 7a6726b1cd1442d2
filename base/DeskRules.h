// The desk's rectangle rules: the desktop is the virtual screen, the rectangle around every
// monitor, whose origin is negative where a monitor lies left of or above the primary. With
// one monitor it is the primary screen, (0, 0) to its size. Pure rules, shared by the capture,
// the edit windows and the host tests.
#pragma once

#include "base/wintypes.h"

inline LONG RectWidth(const RECT& rc) { return rc.right - rc.left; }
inline LONG RectHeight(const RECT& rc) { return rc.bottom - rc.top; }

// The desktop from the platform's four figures: origin and size.
inline RECT DeskFromMetrics(LONG x, LONG y, LONG cx, LONG cy) {
    RECT rc = {x, y, x + cx, y + cy};
    return rc;
}

// Left and top at least the desk's, right and bottom at most the desk's. Coordinates keep
// their sign: a rectangle on a monitor left of the primary stays there.
inline void ClipRectToDesk(RECT& rc, const RECT& desk) {
    if (rc.left < desk.left) rc.left = desk.left;
    if (rc.top < desk.top) rc.top = desk.top;
    if (rc.right > desk.right) rc.right = desk.right;
    if (rc.bottom > desk.bottom) rc.bottom = desk.bottom;
}

// Corners in order, then clipped to the desk.
inline void NormalizeRectWithin(RECT& rc, const RECT& desk) {
    if (rc.left > rc.right) {
        LONG t = rc.left;
        rc.left = rc.right;
        rc.right = t;
    }
    if (rc.top > rc.bottom) {
        LONG t = rc.top;
        rc.top = rc.bottom;
        rc.bottom = t;
    }
    ClipRectToDesk(rc, desk);
}

// Top-left corner of a window of w x h centred on area (a monitor's rectangle).
inline POINT CentredOn(const RECT& area, LONG w, LONG h) {
    POINT pt;
    pt.x = area.left + RectWidth(area) / 2 - w / 2;
    pt.y = area.top + RectHeight(area) / 2 - h / 2;
    return pt;
}

// The hand-over's bounds: its rectangle is in screen coordinates (a capture's) or in the
// picture's own (a crop's, from 0), so it is held inside the desk and inside a desk-sized
// rectangle at the origin, whichever reaches further. With one monitor both are the screen.
inline RECT HandOverBounds(const RECT& desk) {
    RECT rc = desk;
    if (rc.left > 0) rc.left = 0;
    if (rc.top > 0) rc.top = 0;
    if (rc.right < RectWidth(desk)) rc.right = RectWidth(desk);
    if (rc.bottom < RectHeight(desk)) rc.bottom = RectHeight(desk);
    return rc;
}
