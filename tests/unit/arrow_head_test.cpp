// The arrow head's geometry: tip at the line's end, base back along the line by the head's
// length, corners to its left and right by the half-width, rounded; none for a line of no length.
#include "image/ArrowHead.h"

#include <gtest/gtest.h>

namespace {

TEST(ArrowHead, SizeGrowsWithTheLineWidthFromAFloor) {
    struct Case {
        int width, length, halfWidth;
    } cases[] = {{1, 12, 5}, {3, 12, 6}, {4, 16, 8}, {8, 32, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(c.length, ArrowHeadLength(c.width));
        EXPECT_EQ(c.halfWidth, ArrowHeadHalfWidth(c.width));
    }
}

TEST(ArrowHead, CornersLieBehindTheTipOnEitherSide) {
    struct Case {
        const char* name;
        POINT start, tip;
        int width;
        POINT left, right;
    } cases[] = {
        // length 12, half-width 5 (width 1), 6 (width 3)
        {"to the right", {0, 50}, {100, 50}, 1, {88, 45}, {88, 55}},
        {"to the left", {100, 50}, {0, 50}, 1, {12, 55}, {12, 45}},
        {"down", {20, 0}, {20, 80}, 3, {26, 68}, {14, 68}},
        {"up", {20, 80}, {20, 0}, 3, {14, 12}, {26, 12}},
        // 45 degrees: the base 12/sqrt2 = 8.49 back on each axis, the corners 6/sqrt2 = 4.24 aside
        {"down and right", {0, 0}, {60, 60}, 3, {56, 47}, {47, 56}},
        {"shorter than its head", {10, 10}, {14, 13}, 1, {7, 2}, {1, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrowHead head;
        ASSERT_TRUE(MakeArrowHead(c.start, c.tip, c.width, &head));
        EXPECT_EQ(c.tip.x, head.tip.x);
        EXPECT_EQ(c.tip.y, head.tip.y);
        EXPECT_EQ(c.left.x, head.left.x);
        EXPECT_EQ(c.left.y, head.left.y);
        EXPECT_EQ(c.right.x, head.right.x);
        EXPECT_EQ(c.right.y, head.right.y);
    }
}

TEST(ArrowHead, ALineOfNoLengthHasNone) {
    ArrowHead head;
    EXPECT_FALSE(MakeArrowHead(POINT{5, 5}, POINT{5, 5}, 3, &head));
}

}  // namespace
