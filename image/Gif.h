// GIF87a writer: one image per file, one global colour table, no extensions, no interlacing,
// LZW-compressed pixels. The encoder writes through a C stdio file and keeps its state in one
// module-wide record, so it serves one file at a time. Call, in this order:
//   GifBeginFile, GifSetPaletteEntry (any number of times), GifWriteImage or
//   GifWriteImagePixels (once), GifEndFile.
#pragma once

#include <cstddef>

// Result codes of the entry points.
enum GifResult {
    GIF_RESULT_OK = 0,
    GIF_RESULT_CREATE_FAILED = 1,  // the file cannot be created
    GIF_RESULT_WRITE_FAILED = 2,   // a write failed (or no file is open)
    GIF_RESULT_NO_MEMORY = 3,      // memory cannot be allocated
};

// Returns the palette index of the pixel at (x, y) of the picture. Only the bits of the code
// size count: the low 8 bits with 256 colours, the low 2 with 2 or 4 colours.
using GifPixelReader = int (*)(int x, int y);

// Creates the file and writes the header and the logical screen descriptor. nColors is rounded
// up to a power of two (at most 256); colorRes is the number of bits per primary colour (1 to 8)
// of the values that GifSetPaletteEntry receives.
// fileName is UTF-8 text.
int GifBeginFile(const char* fileName, int width, int height, int nColors, int colorRes);

// Sets entry index of the global colour table; each colour runs from 0 to 2^colorRes - 1.
// Ignored when there is no table or the index is outside it.
void GifSetPaletteEntry(int index, int red, int green, int blue);

// Writes the colour table, the image descriptor and the compressed pixels, read row by row from
// the top down. A negative width or height means the screen's, with left or top 0.
int GifWriteImage(int left, int top, int width, int height, GifPixelReader getPixel);

// The same with the pixels in memory: width bytes per row, rows stride bytes apart, starting at
// the image's top-left pixel (width and height as given, or the screen's when negative). The
// file is the same as GifWriteImage makes from a reader of these bytes; only faster.
int GifWriteImagePixels(int left, int top, int width, int height, const unsigned char* pixels,
                        size_t stride);

// Writes the trailer and closes the file; a failed write or close gives GIF_RESULT_WRITE_FAILED.
int GifEndFile();

// Bits needed to tell n values apart: 0 for n = 0, otherwise the bits of n - 1, at least 1.
int GifBitsNeeded(int n);
