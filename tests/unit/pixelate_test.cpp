// Pixelate: the area grown to the block grid fixed to the picture, every block replaced by the
// rounded average of its pixels, overlapping areas averaging the same pixels in either order.
#include "image/Pixelate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 24-bit w x h picture whose every pixel differs: (b, g, r) from x and y.
struct Rgb {
    BYTE b, g, r;
    bool operator==(const Rgb& o) const { return b == o.b && g == o.g && r == o.r; }
};
Rgb Original(int x, int y) { return {static_cast<BYTE>(x * 11 + y), static_cast<BYTE>(y * 13 + 3), static_cast<BYTE>(x * y * 7)}; }

DibHandle MakePicture(int w, int h, WORD bits = 24) {
    BITMAPINFOHEADER header;
    DibInitHeader(&header, w, h, bits);
    DibHandle dib = DibAlloc(DibTotalSize(&header));
    auto* p = static_cast<BITMAPINFOHEADER*>(DibLock(dib));
    *p = header;
    if (bits == 24) {
        BYTE* rows = DibBits(p);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgb c = Original(x, y);
                BYTE* q = rows + (h - 1 - y) * DibRowBytes(w, 24) + x * 3;
                q[0] = c.b, q[1] = c.g, q[2] = c.r;
            }
    }
    DibUnlock(dib);
    return dib;
}

Rgb At(DibHandle dib, int x, int y) {
    auto* p = static_cast<BITMAPINFOHEADER*>(DibLock(dib));
    const BYTE* q = DibBits(p) + (p->biHeight - 1 - y) * DibRowBytes(p->biWidth, 24) + x * 3;
    const Rgb c = {q[0], q[1], q[2]};
    DibUnlock(dib);
    return c;
}

std::vector<BYTE> Bytes(DibHandle dib) {
    const BYTE* p = static_cast<const BYTE*>(DibLock(dib));
    std::vector<BYTE> out(p, p + DibBlockSize(dib));
    DibUnlock(dib);
    return out;
}

TEST(Pixelate, TheAreaGrowsToTheGridFixedToThePicture) {
    struct Case {
        const char* name;
        RECT area;
        RECT grown;
    } cases[] = {
        {"whole blocks stay", {8, 8, 24, 24}, {8, 8, 24, 24}},
        {"inside one block", {9, 17, 12, 20}, {8, 16, 16, 24}},
        {"across grid lines", {5, 6, 17, 9}, {0, 0, 24, 16}},
        {"corners in any order", {17, 9, 5, 6}, {0, 0, 24, 16}},
        {"held by the right and bottom edges", {30, 20, 500, 400}, {24, 16, 37, 29}},
        {"beyond the left and top", {-20, -5, 3, 3}, {0, 0, 8, 8}},
        {"one pixel", {36, 28, 37, 29}, {32, 24, 37, 29}},
        {"empty", {10, 10, 10, 20}, {0, 0, 0, 0}},
        {"outside", {40, 0, 60, 10}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT got = PixelateArea(c.area, 37, 29, 8);
        EXPECT_EQ(c.grown.left, got.left);
        EXPECT_EQ(c.grown.top, got.top);
        EXPECT_EQ(c.grown.right, got.right);
        EXPECT_EQ(c.grown.bottom, got.bottom);
    }
}

TEST(Pixelate, EveryBlockOfTheAreaIsTheRoundedAverageOfItsPixelsAndTheRestIsUnchanged) {
    const int w = 37, h = 29;  // rows with padding; blocks cut by both edges
    struct Case {
        const char* name;
        RECT area;
        int block;
    } cases[] = {
        {"middle", {10, 5, 20, 12}, 8},
        {"to the edges", {30, 20, 37, 29}, 8},
        {"whole picture", {0, 0, 37, 29}, 8},
        {"larger blocks", {3, 3, 30, 20}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DibHandle dib = MakePicture(w, h);
        ASSERT_TRUE(PixelateDib(dib, c.area, c.block));
        const RECT g = PixelateArea(c.area, w, h, c.block);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= g.left && x < g.right && y >= g.top && y < g.bottom;
                Rgb want = Original(x, y);
                if (inside) {
                    const int bx = x / c.block * c.block, by = y / c.block * c.block;
                    const int ex = std::min(w, bx + c.block), ey = std::min(h, by + c.block);
                    unsigned sb = 0, sg = 0, sr = 0, n = 0;
                    for (int yy = by; yy < ey; ++yy)
                        for (int xx = bx; xx < ex; ++xx, ++n) {
                            const Rgb o = Original(xx, yy);
                            sb += o.b, sg += o.g, sr += o.r;
                        }
                    want = {static_cast<BYTE>((sb + n / 2) / n), static_cast<BYTE>((sg + n / 2) / n),
                            static_cast<BYTE>((sr + n / 2) / n)};
                }
                ASSERT_TRUE(want == At(dib, x, y)) << x << "," << y << (inside ? " inside" : " outside");
            }
        DibFree(dib);
    }
}

TEST(Pixelate, OverlappingAreasGiveTheSameBlocksInEitherOrderAndAgainChangesNothing) {
    const RECT a = {3, 2, 21, 15}, b = {12, 9, 33, 27};
    DibHandle ab = MakePicture(37, 29), ba = MakePicture(37, 29);
    ASSERT_TRUE(PixelateDib(ab, a));
    ASSERT_TRUE(PixelateDib(ab, b));
    ASSERT_TRUE(PixelateDib(ba, b));
    ASSERT_TRUE(PixelateDib(ba, a));
    EXPECT_EQ(Bytes(ab), Bytes(ba));
    const std::vector<BYTE> once = Bytes(ab);
    ASSERT_TRUE(PixelateDib(ab, a));
    EXPECT_EQ(once, Bytes(ab)) << "a pixelated area pixelated again";
    DibFree(ab);
    DibFree(ba);
}

TEST(Pixelate, RefusesOtherImagesAndLeavesThem) {
    DibHandle eight = MakePicture(16, 16, 8);
    const std::vector<BYTE> before = Bytes(eight);
    EXPECT_FALSE(PixelateDib(eight, RECT{0, 0, 16, 16}));
    EXPECT_EQ(before, Bytes(eight));
    DibFree(eight);
    DibHandle picture = MakePicture(16, 16);
    EXPECT_FALSE(PixelateDib(picture, RECT{0, 0, 16, 16}, 0)) << "no block size";
    EXPECT_FALSE(PixelateDib(nullptr, RECT{0, 0, 16, 16}));
    DibFree(picture);
}

}  // namespace
