/*
 * Averages square blocks of a 24-bit packed image in place. PixelateSpan holds the grid rule for
 * one axis; PixelateArea applies it to the edges of a clipped rectangle, and PixelateDib steps
 * through the result with the same function, so its loops land exactly on the grown edges. Nothing
 * is allocated, and the block stays locked from the header check until the last pixel is written.
 */
#include "image/Pixelate.h"

#include <algorithm>

void PixelateSpan(LONG v, LONG n, int block, LONG* first, LONG* end) {
    const LONG last = (n - 1) / block * block;  // where the grid's last block starts
    // With n = 17 and block = 8, last is 16 and the one-pixel remnant joins, giving 8 to 17; with
    // n = 20 the remnant of 4 is exactly half and stays separate. A side shorter than one block
    // has last = 0 and is never joined.
    const bool joined = last >= block && 2 * (n - last) < block;
    LONG start = v / block * block;
    if (joined && start >= last - block) {
        *first = last - block;
        *end = n;
        return;
    }
    *first = start;
    *end = std::min<LONG>(n, start + block);
}

RECT PixelateArea(RECT area, int width, int height, int block) {
    RECT out = {0, 0, 0, 0};
    if (block < 1 || width <= 0 || height <= 0) return out;
    const LONG left = std::max<LONG>(0, std::min(area.left, area.right));
    const LONG top = std::max<LONG>(0, std::min(area.top, area.bottom));
    const LONG right = std::min<LONG>(width, std::max(area.left, area.right));
    const LONG bottom = std::min<LONG>(height, std::max(area.top, area.bottom));
    // Past this test each coordinate handed to PixelateSpan lies inside the picture, as it
    // requires.
    if (left >= right || top >= bottom) return out;
    LONG unused = 0;
    PixelateSpan(left, width, block, &out.left, &unused);
    // The right edge is exclusive, so the last covered pixel is right - 1; passing right itself
    // could pull in an untouched block.
    PixelateSpan(right - 1, width, block, &unused, &out.right);
    PixelateSpan(top, height, block, &out.top, &unused);
    PixelateSpan(bottom - 1, height, block, &unused, &out.bottom);
    return out;
}

bool PixelateDib(DibHandle dib, RECT area, int block) {
    auto* header = static_cast<BITMAPINFOHEADER*>(DibLock(dib));
    if (!header) return false;
    DWORD total = 0;
    const bool ok = block >= 1 && header->biSize >= sizeof(BITMAPINFOHEADER) && header->biBitCount == 24 &&
                    header->biCompression == 0 && header->biHeight > 0 && header->biWidth > 0 &&
                    DibTotalSizeChecked(header, &total) && total <= DibBlockSize(dib);
    if (!ok) {
        DibUnlock(dib);
        return false;
    }
    const int w = header->biWidth, h = header->biHeight;
    const DWORD stride = DibRowBytes(w, 24);
    BYTE* bits = DibBits(header);
    // Picture row y (top-down) is stored bottom-up.
    auto pixel = [&](LONG x, LONG y) { return bits + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 3; };
    // An area that misses the picture comes back empty: the loops do not run and the result is
    // still true.
    const RECT grown = PixelateArea(area, w, h, block);
    LONG first = 0;  // a span's first pixel: the loops start at one already
    for (LONG by = grown.top, y1 = 0; by < grown.bottom; by = y1) {
        PixelateSpan(by, h, block, &first, &y1);
        for (LONG bx = grown.left, x1 = 0; bx < grown.right; bx = x1) {
            PixelateSpan(bx, w, block, &first, &x1);
            unsigned long sum[3] = {0, 0, 0};
            for (LONG y = by; y < y1; ++y)
                for (LONG x = bx; x < x1; ++x) {
                    const BYTE* p = pixel(x, y);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            const unsigned long n = static_cast<unsigned long>(x1 - bx) * static_cast<unsigned long>(y1 - by);
            BYTE mean[3];
            // Adding n / 2 rounds to nearest: a sum of 100 over 64 pixels gives 132 / 64 = 2.
            for (int c = 0; c < 3; ++c) mean[c] = static_cast<BYTE>((sum[c] + n / 2) / n);
            for (LONG y = by; y < y1; ++y)
                for (LONG x = bx; x < x1; ++x) {
                    BYTE* p = pixel(x, y);
                    for (int c = 0; c < 3; ++c) p[c] = mean[c];
                }
        }
    }
    DibUnlock(dib);
    return true;
}
