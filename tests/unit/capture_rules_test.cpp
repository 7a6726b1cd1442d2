// The capture's rectangle rules, the rubber band's pieces and label, the capture depth and the
// two-tick rule of its timers.
#include "capture/CaptureRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
const RECT kOneMonitor = {0, 0, 1024, 768};
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}
}  // namespace

TEST(NormalizeRect, Cases) {
    struct Case {
        const char* what;
        RECT in, out;
    } cases[] = {
        // Coordinates keep their sign: a left edge off the only monitor is held at its edge (no
        // real click gives one there; on a desk with a monitor to the left it is a place).
        {"negative left held at the screen's edge", {-10, 5, 20, 30}, {0, 5, 20, 30}},
        {"corners swapped", {50, 60, 10, 20}, {10, 20, 50, 60}},
        {"right beyond the screen is cut", {5, 6, 2000, 30}, {5, 6, 1024, 30}},
        {"bottom beyond the screen is cut", {5, 6, 20, 900}, {5, 6, 20, 768}},
        {"already in order", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"swap first, then clip", {10, -4, -30, 8}, {0, 0, 10, 8}},
        {"empty stays empty", {7, 7, 7, 7}, {7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT rc = c.in;
        NormalizeRectWithin(rc, kOneMonitor);
        EXPECT_TRUE(Same(c.out, rc)) << Show(rc);
    }
}

TEST(NormalizeRect, DragDirectionDoesNotMatter) {
    RECT a = {100, 100, 300, 250}, b = {300, 250, 100, 100}, c = {300, 100, 100, 250};
    NormalizeRectWithin(a, kOneMonitor);
    NormalizeRectWithin(b, kOneMonitor);
    NormalizeRectWithin(c, kOneMonitor);
    EXPECT_TRUE(Same(a, b));
    EXPECT_TRUE(Same(a, c));
}

// The crop band of an edit window is held inside the picture, in the picture's own coordinates,
// wherever the picture lies on the desk: the selection is never clipped by the desk's rectangle
// in place of the picture's.
TEST(CropBandStep, HeldInsideThePictureOnEveryDesk) {
    const RECT twoMonitors = {-800, 0, 1024, 768};  // an 800 x 600 monitor left of the primary
    const RECT above = {0, -600, 1024, 768};        // the same monitor above it
    struct Case {
        const char* what;
        RECT desk;
        POINT origin;  // the picture's top-left corner on the screen
        LONG w, h;
        POINT anchor, cursor;
        RECT band, selection;
    } cases[] = {
        {"one monitor, inside", kOneMonitor, {100, 50}, 300, 200, {150, 80}, {250, 180}, {150, 80, 250, 180}, {50, 30, 150, 130}},
        {"dragged up and to the left", kOneMonitor, {100, 50}, 300, 200, {250, 180}, {150, 80}, {150, 80, 250, 180}, {50, 30, 150, 130}},
        {"past the right and bottom edges", kOneMonitor, {100, 50}, 300, 200, {350, 200}, {600, 400}, {350, 200, 400, 250}, {250, 150, 300, 200}},
        {"past the left and top edges", kOneMonitor, {100, 50}, 300, 200, {150, 80}, {20, 10}, {100, 50, 150, 80}, {0, 0, 50, 30}},
        {"an anchor outside the picture comes inside", kOneMonitor, {100, 50}, 300, 200, {700, 500}, {350, 200}, {350, 200, 400, 250}, {250, 150, 300, 200}},
        // A desk-wide picture with its window's client at the desk's left edge: picture x 1300 to
        // 1500 lie beyond the desk's right edge (1024) in the picture's coordinates.
        {"monitor to the left, picture x beyond the desk's right", twoMonitors, {-800, 0}, 1824, 768, {500, 100}, {700, 300}, {500, 100, 700, 300}, {1300, 100, 1500, 300}},
        {"monitor to the left, on the second monitor", twoMonitors, {-800, 0}, 1824, 768, {-700, 20}, {-500, 120}, {-700, 20, -500, 120}, {100, 20, 300, 120}},
        {"monitor to the left, across both", twoMonitors, {-800, 0}, 1824, 768, {-100, 50}, {100, 90}, {-100, 50, 100, 90}, {700, 50, 900, 90}},
        {"monitor above, picture y beyond the desk's bottom", above, {0, -600}, 1024, 1368, {10, 200}, {110, 500}, {10, 200, 110, 500}, {10, 800, 110, 1100}},
        {"picture partly left of the desk: the part on the desk", kOneMonitor, {-100, 0}, 300, 200, {0, 10}, {50, 60}, {0, 10, 50, 60}, {100, 10, 150, 60}},
        {"two clicks at one point: empty", twoMonitors, {-800, 0}, 1824, 768, {600, 300}, {600, 300}, {600, 300, 600, 300}, {1400, 300, 1400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CropStep step = CropBandStep(c.anchor, c.cursor, c.origin, c.w, c.h, c.desk);
        EXPECT_TRUE(Same(c.band, step.band)) << "band " << Show(step.band);
        EXPECT_TRUE(Same(c.selection, step.selection)) << "selection " << Show(step.selection);
        EXPECT_GE(step.selection.left, 0);
        EXPECT_GE(step.selection.top, 0);
        EXPECT_LE(step.selection.right, c.w);
        EXPECT_LE(step.selection.bottom, c.h);
        EXPECT_LE(step.selection.left, step.selection.right) << "never a negative width";
        EXPECT_LE(step.selection.top, step.selection.bottom);
    }
}

TEST(ClipRectToDesk, WindowsPartlyOffScreen) {
    struct Case {
        RECT in, out;
    } cases[] = {
        {{-20, -5, 300, 200}, {0, 0, 300, 200}},
        {{900, 700, 1200, 800}, {900, 700, 1024, 768}},
        {{10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        RECT rc = c.in;
        ClipRectToDesk(rc, kOneMonitor);
        EXPECT_TRUE(Same(c.out, rc)) << Show(rc);
    }
}

TEST(RubberBand, FourStripsCoverTheEdges) {
    RECT rc = {100, 100, 300, 250};
    BandStrip s[4];
    RubberBandStrips(rc, s);
    const BandStrip expected[4] = {{100, 100, 200, 1}, {100, 100, 1, 150}, {100, 250, 200, 1}, {300, 100, 1, 150}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].x, s[i].x);
        EXPECT_EQ(expected[i].y, s[i].y);
        EXPECT_EQ(expected[i].width, s[i].width);
        EXPECT_EQ(expected[i].height, s[i].height);
    }
    // How often each corner is inverted: (left, top) twice, so it shows the screen unchanged;
    // (right, bottom) never.
    auto covered = [&](LONG x, LONG y) {
        int n = 0;
        for (const BandStrip& b : s)
            if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) ++n;
        return n;
    };
    EXPECT_EQ(2, covered(100, 100));
    EXPECT_EQ(0, covered(300, 250));
    EXPECT_EQ(1, covered(299, 250));
    EXPECT_EQ(1, covered(300, 249));
    EXPECT_EQ(1, covered(200, 100));
}

TEST(SelectionLabel, TextAndPosition) {
    EXPECT_EQ("200 X 150", SelectionLabelText(200, 150));
    EXPECT_EQ("0 X 7", SelectionLabelText(0, 7));
    RECT rc = {100, 100, 300, 250};
    POINT first = SelectionLabelOrigin(rc, 0, 0);
    EXPECT_EQ(200, first.x);
    EXPECT_EQ(175, first.y);
    POINT later = SelectionLabelOrigin(rc, 61, 13);  // centred with the previous label's size
    EXPECT_EQ((400 - 61) / 2, later.x);
    EXPECT_EQ((350 - 13) / 2, later.y);
}

TEST(Highlight, FrameSitsTwoPixelsInside) {
    RECT frame = HighlightFrame(RECT{10, 20, 110, 220});
    EXPECT_TRUE(Same(RECT({12, 22, 108, 218}), frame)) << Show(frame);
}

TEST(CaptureSource, LimitsAndOrigin) {
    struct Case {
        RECT rc;
        LONG cx, cy;
        CaptureSource out;
    } cases[] = {
        {{0, 0, 1024, 768}, 1024, 768, {0, 0, 1024, 768}},
        {{-30, -10, 200, 100}, 1024, 768, {0, 0, 200, 100}},
        {{900, 700, 1100, 800}, 1024, 768, {900, 700, 124, 68}},
        {{50, 60, 250, 160}, 180, 768, {50, 60, 130, 100}},
    };
    for (const Case& c : cases) {
        CaptureSource s = CaptureSourceRect(c.rc, RECT{0, 0, c.cx, c.cy});
        EXPECT_EQ(c.out.x, s.x);
        EXPECT_EQ(c.out.y, s.y);
        EXPECT_EQ(c.out.width, s.width);
        EXPECT_EQ(c.out.height, s.height);
    }
}

TEST(CaptureBitCount, DisplayDepthAndModes) {
    struct Case {
        int planes, bpp;
        bool eight, gif;
        int out;
    } cases[] = {
        {1, 32, false, false, 24}, {1, 24, false, false, 24}, {1, 16, false, false, 24},
        {1, 15, false, false, 15}, {1, 8, false, false, 8},   {1, 4, false, false, 4},
        {1, 32, true, false, 8},   {1, 32, false, true, 8},   {2, 8, false, false, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        EXPECT_EQ(c.out, CaptureBitCount(c.planes, c.bpp, c.eight, c.gif));
    }
}

TEST(TwoTickRule, FirstUseActsOnTheSecondTickLaterOnesOnTheThird) {
    int ticks = 0;
    std::vector<int> acted;
    for (int tick = 1; tick <= 9; ++tick)
        if (TwoTickRule(ticks)) acted.push_back(tick);
    EXPECT_EQ((std::vector<int>{2, 5, 8}), acted);

    // A counter left at 2 by an earlier capture: the next one waits three ticks.
    ticks = 2;
    EXPECT_FALSE(TwoTickRule(ticks));
    EXPECT_FALSE(TwoTickRule(ticks));
    EXPECT_TRUE(TwoTickRule(ticks));
}
