// Pixelate, the edit windows' redaction: an area of the picture replaced by blocks of their
// average colour. The blocks lie on a grid fixed to the picture (their corners at multiples of
// the block size from its top-left corner), not to the area: the area grows outward to whole
// blocks, so that overlapping areas, or the same area again after an undo, always average the
// same pixels together and nothing of a block's pixels is left beside its average. At the
// picture's right and bottom edges a remnant of the grid narrower (or lower) than half a block
// joins the block beside it: a block of one or two pixels would keep them nearly as they were.
// Portable.
#pragma once

#include "base/wintypes.h"
#include "image/PackedDib.h"

// The block size the edit windows start with (the Draw menu offers larger ones).
constexpr int kPixelateBlock = 8;

// The block of the grid along one side of n pixels that holds pixel v (0 <= v < n): its first
// pixel in *first, one past its last in *end.
void PixelateSpan(LONG v, LONG n, int block, LONG* first, LONG* end);

// The area (corners in any order, in top-down picture coordinates) grown to whole blocks and
// clipped to the picture; empty when it misses the picture.
RECT PixelateArea(RECT area, int width, int height, int block = kPixelateBlock);

// Every block of the grown area in the 24-bit packed image replaced by its average (each channel
// rounded to the nearest). False, with nothing changed, for another kind of image or a block
// size below 1.
bool PixelateDib(DibHandle dib, RECT area, int block = kPixelateBlock);
