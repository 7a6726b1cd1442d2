#include "image/Pixelate.h"

#include <algorithm>

RECT PixelateArea(RECT area, int width, int height, int block) {
    RECT out = {0, 0, 0, 0};
    if (block < 1 || width <= 0 || height <= 0) return out;
    const LONG left = std::max<LONG>(0, std::min(area.left, area.right));
    const LONG top = std::max<LONG>(0, std::min(area.top, area.bottom));
    const LONG right = std::min<LONG>(width, std::max(area.left, area.right));
    const LONG bottom = std::min<LONG>(height, std::max(area.top, area.bottom));
    if (left >= right || top >= bottom) return out;
    out.left = left / block * block;
    out.top = top / block * block;
    out.right = std::min<LONG>(width, (right + block - 1) / block * block);
    out.bottom = std::min<LONG>(height, (bottom + block - 1) / block * block);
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
    auto pixel = [&](int x, int y) { return bits + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 3; };
    const RECT grown = PixelateArea(area, w, h, block);
    for (LONG by = grown.top; by < grown.bottom; by += block) {
        const int y1 = static_cast<int>(std::min<LONG>(grown.bottom, by + block));
        for (LONG bx = grown.left; bx < grown.right; bx += block) {
            const int x1 = static_cast<int>(std::min<LONG>(grown.right, bx + block));
            unsigned long sum[3] = {0, 0, 0};
            for (int y = by; y < y1; ++y)
                for (int x = bx; x < x1; ++x) {
                    const BYTE* p = pixel(x, y);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            const unsigned long n = static_cast<unsigned long>(x1 - bx) * static_cast<unsigned long>(y1 - by);
            BYTE mean[3];
            for (int c = 0; c < 3; ++c) mean[c] = static_cast<BYTE>((sum[c] + n / 2) / n);
            for (int y = by; y < y1; ++y)
                for (int x = bx; x < x1; ++x) {
                    BYTE* p = pixel(x, y);
                    for (int c = 0; c < 3; ++c) p[c] = mean[c];
                }
        }
    }
    DibUnlock(dib);
    return true;
}
