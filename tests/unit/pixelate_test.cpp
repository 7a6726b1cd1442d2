// Pixelate: the area grown to the block grid fixed to the picture, a remnant of less than half a
// block at the right or bottom edge joined to its neighbour, every block replaced by the rounded
// average of its pixels, overlapping areas averaging the same pixels in either order.
#include "image/Pixelate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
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

// The grid's block edges along a side of n pixels, worked out here on their own: every multiple
// of the block below n, the last one dropped when the remnant after it is under half a block
// and a block lies before it; then n.
std::vector<int> Edges(int n, int block) {
    std::vector<int> edges;
    for (int v = 0; v < n; v += block) edges.push_back(v);
    if (edges.size() > 1 && 2 * (n - edges.back()) < block) edges.pop_back();
    edges.push_back(n);
    return edges;
}
// The block that holds v: its first pixel and one past its last.
std::pair<int, int> BlockOf(int v, int n, int block) {
    const std::vector<int> e = Edges(n, block);
    size_t i = 0;
    while (e[i + 1] <= v) ++i;
    return {e[i], e[i + 1]};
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
        const RECT got = PixelateArea(c.area, 37, 29, 8);  // remnants of 5: blocks of their own
        EXPECT_EQ(c.grown.left, got.left);
        EXPECT_EQ(c.grown.top, got.top);
        EXPECT_EQ(c.grown.right, got.right);
        EXPECT_EQ(c.grown.bottom, got.bottom);
    }
}

// On a picture of 35 x 26 the remnants (3 and 2 pixels) are under half a block: the last block
// of each side reaches the edge, 11 and 10 pixels long, and no block of one to three pixels is
// left to keep them nearly as they were.
TEST(Pixelate, ARemnantUnderHalfABlockJoinsItsNeighbour) {
    struct Case {
        const char* name;
        RECT area;
        int w, h, block;
        RECT grown;
    } cases[] = {
        {"the last pixels", {33, 25, 35, 26}, 35, 26, 8, {24, 16, 35, 26}},
        {"the block beside them", {25, 17, 26, 18}, 35, 26, 8, {24, 16, 35, 26}},
        {"the block before that", {20, 12, 21, 13}, 35, 26, 8, {16, 8, 24, 16}},
        {"half a block stays one", {0, 0, 1, 1}, 36, 28, 8, {0, 0, 8, 8}},
        {"half a block at the edge", {34, 27, 36, 28}, 36, 28, 8, {32, 24, 36, 28}},
        {"a picture smaller than a block", {1, 1, 2, 2}, 5, 3, 8, {0, 0, 5, 3}},
        {"a picture of one block and a pixel", {8, 8, 9, 9}, 9, 9, 8, {0, 0, 9, 9}},
        {"blocks of 16", {40, 30, 41, 31}, 55, 38, 16, {32, 16, 55, 38}},
        {"blocks of 32", {70, 5, 71, 6}, 79, 40, 32, {32, 0, 79, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT got = PixelateArea(c.area, c.w, c.h, c.block);
        EXPECT_EQ(c.grown.left, got.left);
        EXPECT_EQ(c.grown.top, got.top);
        EXPECT_EQ(c.grown.right, got.right);
        EXPECT_EQ(c.grown.bottom, got.bottom);
    }
    // Every pixel's block, along sides of every length up to five blocks and the three sizes.
    for (int block : {8, 16, 32})
        for (int n = 1; n <= 5 * block; ++n)
            for (int v = 0; v < n; ++v) {
                LONG first = -1, end = -1;
                PixelateSpan(v, n, block, &first, &end);
                const std::pair<int, int> want = BlockOf(v, n, block);
                ASSERT_EQ(want.first, first) << "block " << block << ", side " << n << ", pixel " << v;
                ASSERT_EQ(want.second, end) << "block " << block << ", side " << n << ", pixel " << v;
            }
}

// The 9 x 9 picture pixelated whole is one block: its corner pixel (8, 8) takes the average.
TEST(Pixelate, TheCornerPixelOfANineByNinePictureTakesTheAverage) {
    DibHandle dib = MakePicture(9, 9);
    ASSERT_TRUE(PixelateDib(dib, RECT{0, 0, 9, 9}));
    const Rgb first = At(dib, 0, 0);
    EXPECT_FALSE(first == Original(8, 8));
    EXPECT_TRUE(first == At(dib, 8, 8)) << "the corner is in the block";
    EXPECT_TRUE(first == At(dib, 8, 0));
    EXPECT_TRUE(first == At(dib, 0, 8));
    DibFree(dib);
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
        {"larger blocks, remnants joined", {3, 3, 30, 20}, 12},
        {"blocks of 16, a remnant joined", {20, 3, 37, 29}, 16},
        {"blocks of 32 larger than a side", {0, 0, 37, 29}, 32},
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
                    const int bx = BlockOf(x, w, c.block).first, by = BlockOf(y, h, c.block).first;
                    const int ex = BlockOf(x, w, c.block).second, ey = BlockOf(y, h, c.block).second;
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
