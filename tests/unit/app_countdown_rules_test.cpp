// The countdown window's place and size in the work area of the pointer's monitor.
#include "app/CountdownRules.h"

#include <gtest/gtest.h>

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
        const RECT rc = CountdownRect(c.work, c.dpi);
        EXPECT_EQ(c.want.left, rc.left);
        EXPECT_EQ(c.want.top, rc.top);
        EXPECT_EQ(c.want.right, rc.right);
        EXPECT_EQ(c.want.bottom, rc.bottom);
    }
}
