// The head of an arrow: a filled triangle whose tip is the line's end, pointing along the line.
// Its length and half-width grow with the line's width, so a thick arrow keeps a visible head.
// Portable.
#pragma once

#include "base/wintypes.h"

struct ArrowHead {
    POINT tip, left, right;  // left and right as seen looking from the start towards the tip
};

// Length and half-width of the head for a line of width pixels.
int ArrowHeadLength(int width);
int ArrowHeadHalfWidth(int width);

// The head of the arrow from start to tip (coordinates rounded to the nearest pixel). False when
// the arrow has no length, and so no direction.
bool MakeArrowHead(POINT start, POINT tip, int width, ArrowHead* head);
