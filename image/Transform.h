// Mirror and quarter turn of packed images, for the edit windows. Pure functions over blocks:
// the source block is only read, the result is a new block owned by the caller.
#pragma once

#include "image/PackedDib.h"

// The picture flipped left to right: same header, colour table and row padding; every row
// holds its pixels in the opposite order. Empty when the block does not hold a sound
// uncompressed, bottom-up image of 8, 16, 24 or 32 bits per pixel, or memory runs out.
CDibBlock MirrorDib(DibHandle dib);

// The picture turned 90 degrees clockwise: width and height exchanged, the same colour table,
// rows padded with zero bytes. Output pixel (x, y) is input pixel (y, height - 1 - x), counted
// from the top left. Empty in the same cases as MirrorDib.
CDibBlock RotateDib90(DibHandle dib);
