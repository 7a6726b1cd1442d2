// The countdown window's place and size in the work area of the pointer's monitor.
#include "app/CountdownRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Checks where the countdown window is placed and when its picture counts as gone from the screen.
// CountdownRect gets a work area and a dpi and answers a rectangle in the same coordinates, which
// may be negative on a monitor left of or above the primary. CountLeftTheScreen compares two
// pictures of equal size, the count as drawn and the screen as it is now; CountPicture draws the
// first, and the second is a copy with one part repainted.
TEST(CountdownRect, BottomRightOfTheWorkAreaScaledForTheMonitor) {
    struct Case {
        const char* what;
        RECT work;
        int dpi;
        RECT want;
    } cases[] = {
        {"primary with a taskbar along its bottom", {0, 0, 1024, 740}, 96, {888, 676, 1008, 724}},
        {"taskbar on the right", {0, 0, 984, 768}, 96, {848, 704, 968, 752}},
        {"a monitor left of the primary", {-800, 0, 0, 600}, 96, {-136, 536, -16, 584}},
        {"a monitor above the primary", {0, -1080, 1920, 0}, 96, {1784, -64, 1904, -16}},
        {"150 %: 180 x 72, 24 from the edges", {0, 0, 1920, 1040}, 144, {1716, 944, 1896, 1016}},
        {"200 %", {1920, 0, 5760, 2120}, 192, {5488, 1992, 5728, 2088}},
        {"125 % rounds to the nearest pixel", {0, 0, 1280, 984}, 120, {1110, 904, 1260, 964}},
        {"an unknown scale counts as 100 %", {0, 0, 1024, 768}, 0, {888, 704, 1008, 752}},
        {"a work area too small keeps the size, inside from its corner", {10, 20, 100, 50}, 96, {10, 20, 130, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At 96 dpi the window is 120 x 48 and stands 16 from the right and bottom edges: a work
        // area ending at 1024, 740 gives right 1008, left 888, bottom 724 and top 676. In the work
        // area from 10, 20 to 100, 50 the left edge would come to -36, so it is held at 10 and the
        // window runs past the right edge to 130.
        const RECT rc = CountdownRect(c.work, c.dpi);
        EXPECT_EQ(c.want.left, rc.left);
        EXPECT_EQ(c.want.top, rc.top);
        EXPECT_EQ(c.want.right, rc.right);
        EXPECT_EQ(c.want.bottom, rc.bottom);
    }
}

// The count as it stands on the screen: white with a black border and a line of black text.
static std::vector<uint32_t> CountPicture(int w, int h) {
    std::vector<uint32_t> p(static_cast<size_t>(w * h), 0xFFFFFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // For 120 x 48 this is rows 20 to 27 and columns 30 to 89, one pixel in three along
            // each row, so most rows and columns inside the border hold no text at all.
            const bool text = y >= h / 2 - 4 && y < h / 2 + 4 && x >= w / 4 && x < 3 * w / 4 && (x + y) % 3 == 0;
            if (border || text) p[static_cast<size_t>(y * w + x)] = 0;
        }
    return p;
}

TEST(CountLeftTheScreen, OnlyWhenNoLineOfTheCountIsLeft) {
    const int w = 120, h = 48;
    const std::vector<uint32_t> count = CountPicture(w, h);
    // The right and bottom bounds are exclusive: repainting down to h - 2 leaves rows 46 and 47,
    // the last row inside the border and the border itself.
    auto with = [&](uint32_t colour, int x0, int y0, int x1, int y1) {  // a repainted part
        std::vector<uint32_t> p = count;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) p[static_cast<size_t>(y * w + x)] = colour;
        return p;
    };
    struct Case {
        const char* what;
        std::vector<uint32_t> now;
        bool left;
    } cases[] = {
        {"the count still there", count, false},
        {"the desktop's colour all over", with(0x256F95, 0, 0, w, h), true},
        {"a white area behind, of the count's own colour", with(0xFFFFFF, 0, 0, w, h), true},
        {"a black area behind, of the border's colour", with(0x000000, 0, 0, w, h), true},
        {"the top half repainted, the bottom not yet", with(0x256F95, 0, 0, w, h / 2), false},
        {"the left half repainted, the right not yet", with(0x256F95, 0, 0, w / 2, h), false},
        {"all but the last row inside the border", with(0x256F95, 0, 0, w, h - 2), false},
        {"all but the last column inside the border", with(0x256F95, 0, 0, w - 2, h), false},
        {"all but the border's own lines", with(0x256F95, 1, 1, w - 1, h - 1), true},
        {"one pixel changed", with(0x256F95, 5, 5, 6, 6), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One surviving row or column inside the border is enough for the count to be still there;
        // the border's own lines do not count. Over a white area a row without text differs from
        // the count's only in its two black end pixels, so a comparison that skipped those ends
        // would take it for the count's.
        EXPECT_EQ(c.left, CountLeftTheScreen(count.data(), c.now.data(), w, h));
    }
    // Null pictures are allowed in these two calls because such sizes leave no pixel to read.
    EXPECT_TRUE(CountLeftTheScreen(nullptr, nullptr, 0, h)) << "nothing to wait for";
    EXPECT_TRUE(CountLeftTheScreen(nullptr, nullptr, w, 2)) << "no line inside a border";
}
