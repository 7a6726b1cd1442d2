// Pixelate, the edit windows' redaction: an area of the picture replaced by blocks of their
// average colour. The blocks lie on a grid fixed to the picture (their corners at multiples of
// the block size from its top-left corner), not to the area: the area grows outward to whole
// blocks, so that overlapping areas, or the same area again after an undo, always average the
// same pixels together and nothing of a block's pixels is left beside its average. Portable.
#pragma once

#include "base/wintypes.h"
#include "image/PackedDib.h"

constexpr int kPixelateBlock = 8;

// The area (corners in any order, in top-down picture coordinates) grown to whole blocks and
// clipped to the picture; empty when it misses the picture.
RECT PixelateArea(RECT area, int width, int height, int block = kPixelateBlock);

// Every block of the grown area in the 24-bit packed image replaced by its average (each channel
// rounded to the nearest). Blocks cut by the picture's right or bottom edge average the pixels
// they hold. False, with nothing changed, for another kind of image or a block size below 1.
bool PixelateDib(DibHandle dib, RECT area, int block = kPixelateBlock);
