// Placement of the current image in the preview pane and the moves of its scroll bars.
#include "app/PreviewRules.h"

#include <gtest/gtest.h>

// Checks how an image is placed in the preview pane, how far each scroll bar step moves, and where
// an icon is centred. ComputePreviewLayout turns pane and image sizes into an origin, the bars to
// show and their ranges; NextPreviewScrollPos turns a scroll code, the current position and the
// limit into the next position. The functions get everything as arguments, so each row stands
// alone.
TEST(PreviewLayout, PlacementAndBars) {
    struct Case {
        const char* what;
        int pw, ph, w, h;
        int x, y;
        bool hbar, vbar;
    } cases[] = {
        {"smaller both ways: centred", 400, 300, 100, 50, 150, 125, false, false},
        {"odd sizes truncate each half", 401, 301, 99, 51, 200 - 49, 150 - 25, false, false},
        {"as wide as the pane, lower: top-left", 400, 300, 400, 50, 0, 0, false, false},
        {"as high as the pane, narrower: top-left", 400, 300, 100, 300, 0, 0, false, false},
        {"wider only: horizontal bar", 400, 300, 500, 100, 0, 0, true, false},
        {"higher only: vertical bar", 400, 300, 100, 420, 0, 0, false, true},
        {"larger both ways", 258, 201, 1024, 768, 0, 0, true, true},
        {"zero-sized image counts as one for the placement", 400, 300, 0, 0, 200, 150, false, false},
        {"zero-sized pane", 0, 0, 10, 10, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Centring needs an image smaller than the pane both ways, and each half is truncated by
        // itself: 401 / 2 - 99 / 2 is 200 - 49 = 151.
        PreviewLayout l = ComputePreviewLayout(c.pw, c.ph, c.w, c.h);
        EXPECT_EQ(c.x, l.destX);
        EXPECT_EQ(c.y, l.destY);
        EXPECT_EQ(c.hbar, l.showHScroll);
        EXPECT_EQ(c.vbar, l.showVScroll);
        EXPECT_EQ(c.hbar || c.vbar, l.scrollable);
        // The range is not held at zero: an image 100 wide in a pane of 400 gives -300, and no bar
        // is shown.
        EXPECT_EQ(c.w - c.pw, l.hRangeMax) << "range is image extent minus pane extent";
        EXPECT_EQ(c.h - c.ph, l.vRangeMax);
        // The copied size is the image's own, neither cut to the pane nor raised to one for an
        // empty image.
        EXPECT_EQ(c.w, l.copyWidth);
        EXPECT_EQ(c.h, l.copyHeight);
    }
}

TEST(PreviewScroll, EveryCodeOnBothBars) {
    // Not a multiple of 5 or 15, so a step has to be cut to land on it: 35 + 5 and 30 + 15 both
    // end at 37.
    const int limit = 37;
    struct Case {
        const char* what;
        int code, cur, thumb;
        int vertical, horizontal;
    } cases[] = {
        {"line back", kScrollLineBack, 12, 0, 7, 7},
        {"line back stops at 0", kScrollLineBack, 3, 0, 0, 0},
        {"line forward", kScrollLineForward, 12, 0, 17, 17},
        {"line forward stops at the limit", kScrollLineForward, 35, 0, 37, 37},
        {"page back", kScrollPageBack, 20, 0, 5, 5},
        {"page back stops at 0", kScrollPageBack, 14, 0, 0, 0},
        {"page forward", kScrollPageForward, 20, 0, 35, 35},
        {"page forward stops at the limit", kScrollPageForward, 30, 0, 37, 37},
        {"thumb released: vertical jumps, horizontal stays", kScrollThumbPosition, 4, 29, 29, 4},
        {"thumb dragged: horizontal follows, vertical stays", kScrollThumbTrack, 4, 29, 4, 29},
        {"to start", kScrollToStart, 22, 0, 0, 0},
        {"to end", kScrollToEnd, 2, 0, 37, 37},
        {"end of scrolling changes nothing", kScrollEnd, 22, 9, 22, 22},
        {"unknown code changes nothing", 99, 22, 9, 22, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The thumb's place matters for the two thumb codes only, and each bar obeys just one of
        // them: the vertical bar moves on release, the horizontal one during the drag.
        EXPECT_EQ(c.vertical, NextPreviewScrollPos(true, c.code, c.cur, c.thumb, limit));
        EXPECT_EQ(c.horizontal, NextPreviewScrollPos(false, c.code, c.cur, c.thumb, limit));
    }
}

TEST(PreviewScroll, StepsAreFiveAndFifteen) {
    int pos = 0;
    // Each answer is fed back as the next position, and the limit of 1000 is too far off to cut a
    // step.
    for (int i = 0; i < 3; ++i) pos = NextPreviewScrollPos(true, kScrollLineForward, pos, 0, 1000);
    EXPECT_EQ(15, pos);
    pos = NextPreviewScrollPos(false, kScrollPageForward, pos, 0, 1000);
    EXPECT_EQ(30, pos);
}

TEST(PreviewIcon, CentredWithTruncation) {
    // Half of the space plus one: (52 - 32 + 1) / 2 is 21 / 2, so 10. An icon larger than its
    // space can start at a negative origin.
    EXPECT_EQ(10, CentredIconOrigin(52, 32));
    EXPECT_EQ(11, CentredIconOrigin(53, 32));
    EXPECT_EQ(0, CentredIconOrigin(30, 32)) << "(30 - 32 + 1) / 2 truncates toward zero";
    EXPECT_EQ(-1, CentredIconOrigin(29, 32));
}
