// The capture's geometry and timing rules (the desk's rectangle rules come with it): the pieces of
// the rubber band and its label, the capture's bit count and the two-tick rule. Pure rules,
// shared by the capture driver and the host tests.
#pragma once

#include "base/DeskRules.h"
#include "base/wintypes.h"

#include <string>

inline bool RectIsEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

// One PatBlt of the band: x, y, width, height.
struct BandStrip {
    LONG x, y, width, height;
};

// The four one-pixel lines of the rubber band: top, left, bottom, right. The corner (left, top)
// is covered twice and (right, bottom) not at all, which inverting draws rely on to erase.
inline void RubberBandStrips(const RECT& rc, BandStrip strips[4]) {
    LONG w = rc.right - rc.left, h = rc.bottom - rc.top;
    strips[0] = {rc.left, rc.top, w, 1};
    strips[1] = {rc.left, rc.top, 1, h};
    strips[2] = {rc.left, rc.bottom, w, 1};
    strips[3] = {rc.right, rc.top, 1, h};
}

// "W X H".
inline std::string SelectionLabelText(int width, int height) {
    return std::to_string(width) + " X " + std::to_string(height);
}

// The label's top-left corner: centred on the band with the size of the previous label.
inline POINT SelectionLabelOrigin(const RECT& rc, LONG previousWidth, LONG previousHeight) {
    POINT pt;
    pt.x = (rc.right + rc.left - previousWidth) / 2;
    pt.y = (rc.bottom + rc.top - previousHeight) / 2;
    return pt;
}

// The blue frame of window tracking, just inside the window's edges.
inline RECT HighlightFrame(const RECT& rc) {
    RECT frame = {rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
    return frame;
}

// Source of the capture: the rectangle held inside bounds (the desk's left and top, the
// capture limits' right and bottom).
struct CaptureSource {
    LONG x, y, width, height;
};
inline CaptureSource CaptureSourceRect(const RECT& rc, const RECT& bounds) {
    RECT clipped = rc;
    ClipRectToDesk(clipped, bounds);
    CaptureSource s;
    s.x = clipped.left;
    s.y = clipped.top;
    s.width = clipped.right - clipped.left;
    s.height = clipped.bottom - clipped.top;
    return s;
}

// One step of an edit window's crop band. The picture, w x h, lies at origin on the screen (its
// window's client origin); anchor and cursor are the first click and the pointer, on the screen.
// The band is held inside the picture: the anchor at its left and top edges, the moving corner on
// all four sides, and then both corners inside it, so that the selection is a part of the picture
// wherever the desk's monitors lie. band: on the screen, in order and inside the desk as well;
// selection: the same rectangle in the picture's own coordinates, within (0, 0, w, h).
struct CropStep {
    RECT band;
    RECT selection;
};
inline CropStep CropBandStep(POINT anchor, POINT cursor, POINT origin, LONG w, LONG h, const RECT& desk) {
    const LONG right = origin.x + w, bottom = origin.y + h;
    RECT r = {anchor.x, anchor.y, cursor.x, cursor.y};
    if (r.left < origin.x) r.left = origin.x;
    if (r.top < origin.y) r.top = origin.y;
    if (r.right < origin.x) r.right = origin.x;
    if (r.bottom < origin.y) r.bottom = origin.y;
    if (r.right > right) r.right = right;
    if (r.bottom > bottom) r.bottom = bottom;
    const RECT picture = {origin.x, origin.y, right, bottom};
    NormalizeRectWithin(r, picture);  // an anchor right of or below the picture comes inside too
    ClipRectToDesk(r, desk);
    if (r.right < r.left) r.right = r.left;  // a picture wholly off the desk: an empty band
    if (r.bottom < r.top) r.bottom = r.top;
    CropStep step;
    step.band = r;
    step.selection = RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    return step;
}

// Bit count of a new capture: the display's depth, with 16 bits and more taken as 24; 8 bits
// in 8-bit mode and while a GIF save runs.
inline WORD CaptureBitCount(int planes, int bitsPerPixel, bool b8BitMode, bool bGifBusy) {
    if (b8BitMode || bGifBusy) return 8;
    int bits = planes * bitsPerPixel;
    if (bits >= 16) bits = 24;
    return static_cast<WORD>(bits);
}

// Timers 1, 2, 4 and 5 act on the second tick of their first use and the third of every later
// one: the counter is not reset after acting.
inline bool TwoTickRule(int& ticks) {
    if (ticks > 2) ticks = 0;
    ++ticks;
    return ticks == 2;
}
