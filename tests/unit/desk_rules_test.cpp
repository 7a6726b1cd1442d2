// The desk's rectangle rules against a desktop whose origin is negative (an 800 x 600 monitor
// left of a 1024 x 768 primary, and one above it), and the parts of a rectangle that no monitor
// covers.
#include "base/DeskCover.h"
#include "base/DeskRules.h"
#include "capture/CaptureRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const RECT kLeftDesk = {-800, 0, 1024, 768};          // second monitor -800,0 - 0,600
const RECT kAboveDesk = {0, -600, 1024, 768};         // second monitor 0,-600 - 800,0
const std::vector<RECT> kLeftMonitors = {{0, 0, 1024, 768}, {-800, 0, 0, 600}};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

TEST(DeskRules, TheDesktopFromItsMetrics) {
    EXPECT_TRUE(Same(kLeftDesk, DeskFromMetrics(-800, 0, 1824, 768)));
    EXPECT_TRUE(Same(RECT({0, 0, 1024, 768}), DeskFromMetrics(0, 0, 1024, 768)));
    EXPECT_EQ(1824, RectWidth(kLeftDesk));
    EXPECT_EQ(1368, RectHeight(kAboveDesk));
}

TEST(DeskRules, NormalizeKeepsTheSignAndClipsToTheDesk) {
    struct Case {
        const char* what;
        RECT desk, in, out;
    } cases[] = {
        {"a band on the left monitor stays there", kLeftDesk, {-700, 100, -500, 250}, {-700, 100, -500, 250}},
        {"dragged up and left on the left monitor", kLeftDesk, {-500, 250, -700, 100}, {-700, 100, -500, 250}},
        {"across both monitors", kLeftDesk, {-100, 50, 100, 150}, {-100, 50, 100, 150}},
        {"past the desk's left edge", kLeftDesk, {-900, 10, -700, 20}, {-800, 10, -700, 20}},
        {"past the desk's right edge", kLeftDesk, {900, 10, 1100, 20}, {900, 10, 1024, 20}},
        {"past the bottom", kLeftDesk, {10, 700, 20, 900}, {10, 700, 20, 768}},
        {"on the monitor above", kAboveDesk, {100, -500, 300, -300}, {100, -500, 300, -300}},
        {"above the monitor above", kAboveDesk, {100, -700, 300, -300}, {100, -600, 300, -300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT rc = c.in;
        NormalizeRectWithin(rc, c.desk);
        EXPECT_TRUE(Same(c.out, rc)) << Show(rc);
    }
}

TEST(DeskRules, ClipKeepsWindowsOnTheOtherMonitor) {
    struct Case {
        RECT in, out;
    } cases[] = {
        {{-600, 100, -400, 250}, {-600, 100, -400, 250}},  // on the left monitor
        {{-100, 100, 200, 250}, {-100, 100, 200, 250}},    // over both
        {{-900, -20, -700, 100}, {-800, 0, -700, 100}},    // off the desk's left and top
        {{900, 700, 1200, 800}, {900, 700, 1024, 768}},    // off its right and bottom
    };
    for (const Case& c : cases) {
        RECT rc = c.in;
        ClipRectToDesk(rc, kLeftDesk);
        EXPECT_TRUE(Same(c.out, rc)) << Show(rc);
    }
}

TEST(DeskRules, CaptureSourceFromNegativeCoordinates) {
    // A window on the left monitor, limited by its own right and bottom edge.
    CaptureSource s = CaptureSourceRect(RECT{-900, 100, -500, 250}, RECT{-800, 0, -500, 250});
    EXPECT_EQ(-800, s.x);
    EXPECT_EQ(100, s.y);
    EXPECT_EQ(300, s.width);
    EXPECT_EQ(150, s.height);
    // The whole desktop.
    s = CaptureSourceRect(kLeftDesk, kLeftDesk);
    EXPECT_EQ(-800, s.x);
    EXPECT_EQ(0, s.y);
    EXPECT_EQ(1824, s.width);
    EXPECT_EQ(768, s.height);
}

TEST(DeskRules, CentredOnAMonitor) {
    struct Case {
        const char* what;
        RECT area;
        LONG w, h;
        POINT at;
    } cases[] = {
        {"the primary, as one monitor always did", {0, 0, 1024, 768}, 200, 150, {412, 309}},
        {"odd sizes truncate each half", {0, 0, 1024, 768}, 201, 151, {412, 309}},
        {"the monitor left of the primary", {-800, 0, 0, 600}, 200, 150, {-500, 225}},
        {"the monitor above", {0, -600, 800, 0}, 200, 150, {300, -375}},
        {"larger than the monitor: its top-left goes past it", {-800, 0, 0, 600}, 1000, 700, {-900, -50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        POINT at = CentredOn(c.area, c.w, c.h);
        EXPECT_EQ(c.at.x, at.x);
        EXPECT_EQ(c.at.y, at.y);
    }
}

TEST(DeskRules, HandOverBoundsHoldBothKindsOfRectangle) {
    // One monitor: the screen, as before.
    EXPECT_TRUE(Same(RECT({0, 0, 1024, 768}), HandOverBounds(RECT{0, 0, 1024, 768})));
    // A capture's rectangle on the left monitor fits, and so does a crop of a picture of the
    // whole desktop (from 0 to its 1824 pixels).
    const RECT bounds = HandOverBounds(kLeftDesk);
    EXPECT_TRUE(Same(RECT({-800, 0, 1824, 768}), bounds)) << Show(bounds);
    RECT crop = {0, 0, 1824, 768};
    ClipRectToDesk(crop, bounds);
    EXPECT_EQ(1824, RectWidth(crop));
    RECT capture = {-700, 100, -500, 250};
    ClipRectToDesk(capture, bounds);
    EXPECT_TRUE(Same(RECT({-700, 100, -500, 250}), capture));
}

TEST(DeskCover, TheCornerBesideTheShorterMonitor) {
    struct Case {
        const char* what;
        RECT area;
        std::vector<RECT> monitors, uncovered;
    } cases[] = {
        {"the whole desktop", kLeftDesk, kLeftMonitors, {{-800, 600, 0, 768}}},
        {"a window across both, over the edge", {-100, 500, 100, 700}, kLeftMonitors, {{-100, 600, 0, 700}}},
        {"inside one monitor", {-700, 100, -500, 250}, kLeftMonitors, {}},
        {"one monitor covers all", {0, 0, 1024, 768}, {{0, 0, 1024, 768}}, {}},
        {"monitor above, narrower", kAboveDesk, {{0, 0, 1024, 768}, {0, -600, 800, 0}}, {{800, -600, 1024, 0}}},
        {"three in a row, the middle one short", {0, 0, 300, 200}, {{0, 0, 100, 200}, {100, 0, 200, 100}, {200, 0, 300, 200}},
         {{100, 100, 200, 200}}},
        {"no monitor at all", {0, 0, 10, 10}, {}, {{0, 0, 10, 10}}},
        {"an empty area", {5, 5, 5, 9}, kLeftMonitors, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<RECT> parts = UncoveredParts(c.area, c.monitors);
        ASSERT_EQ(c.uncovered.size(), parts.size());
        for (size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(Same(c.uncovered[i], parts[i])) << Show(parts[i]);
    }
}

TEST(DeskCover, PartsAndMonitorsTileTheArea) {
    // Two monitors of different heights and an offset: every pixel of the area is either on a
    // monitor or in exactly one uncovered part.
    const std::vector<RECT> monitors = {{0, 0, 1024, 768}, {-800, 100, 0, 700}, {1024, -200, 1624, 400}};
    const RECT area = {-850, -250, 1700, 800};
    const std::vector<RECT> parts = UncoveredParts(area, monitors);
    auto inside = [](const RECT& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    for (LONG y = area.top; y < area.bottom; y += 7) {
        for (LONG x = area.left; x < area.right; x += 7) {
            int onMonitor = 0, inPart = 0;
            for (const RECT& m : monitors) onMonitor += inside(m, x, y);
            for (const RECT& p : parts) inPart += inside(p, x, y);
            ASSERT_EQ(onMonitor ? 0 : 1, inPart) << x << "," << y;
        }
    }
}

}  // namespace
