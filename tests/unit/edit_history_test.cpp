// The edit windows' undo history: the order of undo and redo, a new change dropping the redo
// steps, the memory bound, which drops the oldest steps first and always keeps one, the number
// of drawings it holds on pictures of several monitors, and an undo whose present picture
// cannot be kept.
#include "image/EditHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// A step tagged by its picture's width, whose blocks take bytes (view) and fullBytes (full).
EditStep Step(int tag, DWORD bytes = 100, DWORD fullBytes = 0) {
    EditStep step;
    step.view.Reset(DibAlloc(bytes));
    if (fullBytes) step.full.Reset(DibAlloc(fullBytes));
    step.state.cx = tag;
    return step;
}

// Undo from the picture `now` until nothing is left: the tags that come out, newest first.
std::vector<int> UndoAll(CEditHistory& history, int now) {
    std::vector<int> tags;
    EditStep current = Step(now);
    while (history.Undo(&current)) tags.push_back(current.state.cx);
    return tags;
}

TEST(EditHistory, UndoGivesBackThePicturesInReverseOrderAndRedoTheLaterOnes) {
    CEditHistory history;
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    // Pictures 0, 1, 2 came before the present picture 3.
    for (int tag = 0; tag < 3; ++tag) history.Record(Step(tag));
    EditStep current = Step(3);
    ASSERT_TRUE(history.Undo(&current));
    EXPECT_EQ(2, current.state.cx);
    ASSERT_TRUE(history.Undo(&current));
    EXPECT_EQ(1, current.state.cx);
    EXPECT_EQ(1u, history.UndoCount());
    EXPECT_EQ(2u, history.RedoCount());
    ASSERT_TRUE(history.Redo(&current));
    EXPECT_EQ(2, current.state.cx);
    ASSERT_TRUE(history.Redo(&current));
    EXPECT_EQ(3, current.state.cx);
    EXPECT_FALSE(history.Redo(&current)) << "nothing beyond the present";
    EXPECT_EQ(3, current.state.cx) << "a refused redo leaves the picture";
    ASSERT_TRUE(history.Undo(&current));
    ASSERT_TRUE(history.Undo(&current));
    ASSERT_TRUE(history.Undo(&current));
    EXPECT_EQ(0, current.state.cx);
    EXPECT_FALSE(history.Undo(&current));
    EXPECT_EQ(0, current.state.cx);
}

TEST(EditHistory, ANewChangeAfterUndoDropsTheRedoSteps) {
    CEditHistory history;
    for (int tag = 0; tag < 3; ++tag) history.Record(Step(tag));
    EditStep current = Step(3);
    history.Undo(&current);
    history.Undo(&current);  // at picture 1; 2 and 3 could be redone
    ASSERT_EQ(1, current.state.cx);
    history.Record(std::move(current));  // a new change from picture 1 gives picture 7
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(200u, history.Bytes()) << "the dropped steps' blocks are no longer counted";
    EXPECT_EQ((std::vector<int>{1, 0}), UndoAll(history, 7));
}

TEST(EditHistory, TheMemoryBoundDropsTheOldestStepsFirstAndKeepsTheNearest) {
    struct Case {
        const char* name;
        size_t bound;
        std::vector<DWORD> sizes;   // view bytes of pictures 0, 1, ... recorded in order
        std::vector<int> kept;      // what undo then gives, newest first
    } cases[] = {
        {"all fit", 1000, {100, 200, 300}, {2, 1, 0}},
        {"exactly the bound", 600, {100, 200, 300}, {2, 1, 0}},
        {"the oldest goes", 550, {100, 200, 300}, {2, 1}},
        {"two go", 350, {100, 200, 300}, {2}},
        {"one step larger than the bound stays", 50, {100, 200, 300}, {2}},
        {"a large old step goes for small new ones", 500, {400, 100, 100, 100}, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditHistory history(c.bound);
        for (size_t i = 0; i < c.sizes.size(); ++i) history.Record(Step(static_cast<int>(i), c.sizes[i]));
        EXPECT_TRUE(history.Bytes() <= c.bound || history.UndoCount() == 1) << history.Bytes();
        EXPECT_EQ(c.kept, UndoAll(history, 99));
    }
}

TEST(EditHistory, BothBlocksOfAStepCountAndUndoingKeepsTheBound) {
    CEditHistory history(800);
    history.Record(Step(0, 300, 300));
    EXPECT_EQ(600u, history.Bytes());
    history.Record(Step(1, 300));
    EXPECT_EQ(300u, history.Bytes()) << "600 + 300 is over the bound: the oldest went";
    // Going back puts the present picture, larger, among the steps: the bound holds, and the
    // step just left stays, so that it can be redone.
    EditStep current = Step(2, 800);
    ASSERT_TRUE(history.Undo(&current));
    EXPECT_EQ(1, current.state.cx);
    EXPECT_EQ(800u, history.Bytes());
    ASSERT_TRUE(history.Redo(&current));
    EXPECT_EQ(2, current.state.cx);
    EXPECT_EQ(300u, history.Bytes());
}

// The steps an edit window records, their blocks made as it makes them: a whole picture, or
// the rectangle of a drawing; at 4 and 8 bits the full-colour image differs from the view and
// is kept beside it.
EditStep WholeStep(int tag, int w, int h, bool twoImages) {
    EditStep step;
    step.view = NewStepBlock(w, h, 24);
    if (twoImages) step.full = NewStepBlock(w, h, 24);
    step.whole = true;
    step.area = RECT{0, 0, w, h};
    step.state.cx = w;
    step.state.cy = h;
    step.state.stepMarkers = tag;
    return step;
}
EditStep DrawingStep(int tag, RECT area, int w, int h, bool twoImages) {
    EditStep step;
    step.view = NewStepBlock(area.right - area.left, area.bottom - area.top, 24);
    if (twoImages) step.full = NewStepBlock(area.right - area.left, area.bottom - area.top, 24);
    step.whole = false;
    step.area = area;
    step.state.cx = w;
    step.state.cy = h;
    step.state.stepMarkers = tag;
    return step;
}

// Pictures of one, two and three 4K monitors: a change of the whole (a rotation) and then a
// hundred drawings of 400 x 300 pixels each. Within the 64 MiB bound the history holds at
// least 50 of them at 3840 x 2160 and 20 at 11520 x 2160, at every depth, the newest first;
// the whole picture stays while it fits beside them, whole.
TEST(EditHistory, PicturesOfSeveralMonitorsKeepManyDrawingsWithinTheBound) {
    struct Case {
        const char* name;
        int w, h, depth;
        size_t atLeast;  // drawings kept
    } cases[] = {
        {"3840 x 2160 at 24 bits", 3840, 2160, 24, 50}, {"3840 x 2160 at 8 bits", 3840, 2160, 8, 50},
        {"3840 x 2160 at 4 bits", 3840, 2160, 4, 50},   {"7680 x 2160 at 24 bits", 7680, 2160, 24, 30},
        {"11520 x 2160 at 24 bits", 11520, 2160, 24, 20}, {"11520 x 2160 at 8 bits", 11520, 2160, 8, 20},
        {"11520 x 2160 at 4 bits", 11520, 2160, 4, 20},
    };
    const int kDrawings = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool twoImages = c.depth < 16;
        CEditHistory history;
        history.Record(WholeStep(-1, c.w, c.h, false));  // rotated at 24 bits, then the depth chosen
        for (int i = 0; i < kDrawings; ++i) {
            const int x = (i * 397) % (c.w - 400), y = (i * 211) % (c.h - 300);
            history.Record(DrawingStep(i, RECT{x, y, x + 400, y + 300}, c.w, c.h, twoImages));
            ASSERT_LE(history.Bytes(), history.Bound()) << "after drawing " << i;
        }
        ASSERT_GE(history.UndoCount(), c.atLeast);
        // Undo walks back through the drawings, newest first, each with its own rectangle.
        EditStep present = DrawingStep(kDrawings, RECT{0, 0, 400, 300}, c.w, c.h, twoImages);
        int expected = kDrawings - 1;
        size_t drawings = 0;
        while (history.CanUndo()) {
            const EditStep* next = history.NextUndo();
            ASSERT_NE(nullptr, next);
            if (next->whole) break;
            const RECT area = next->area;
            EditStep here = DrawingStep(99, area, c.w, c.h, twoImages);
            ASSERT_TRUE(history.Undo(&here));
            ASSERT_EQ(expected--, here.state.stepMarkers);
            EXPECT_EQ(area.left, here.area.left);
            EXPECT_EQ(400, here.area.right - here.area.left);
            ++drawings;
        }
        EXPECT_GE(drawings, c.atLeast);
        const bool wholeFits = static_cast<size_t>(c.w) * c.h * 3 + kDrawings * 400u * 300u * 3 * (twoImages ? 2 : 1) <=
                               kEditHistoryBytes - 64 * 1024;
        if (wholeFits) {
            ASSERT_TRUE(history.CanUndo()) << "the whole picture fits beside the drawings";
            EXPECT_TRUE(history.NextUndo()->whole);
            EXPECT_EQ(static_cast<LONG>(c.w), history.NextUndo()->area.right);
        }
        EXPECT_LE(history.Bytes(), history.Bound());
    }
}

// A whole picture larger than the bound (three 4K monitors at 24 bits and both images) is
// kept while it is the only step, and goes for the first drawing after it.
TEST(EditHistory, AWholePictureLargerThanTheBoundStaysAloneUntilTheNextChange) {
    CEditHistory history;
    history.Record(WholeStep(-1, 11520, 2160, true));
    EXPECT_EQ(1u, history.UndoCount());
    EXPECT_GT(history.Bytes(), history.Bound());
    history.Record(DrawingStep(0, RECT{10, 10, 410, 310}, 11520, 2160, true));
    EXPECT_EQ(1u, history.UndoCount());
    EXPECT_LE(history.Bytes(), history.Bound());
    EXPECT_FALSE(history.NextUndo()->whole);
}

// With no memory for the present picture an undo still goes back: the earlier picture comes
// out, and what could have been redone goes (nothing leads there from the earlier picture).
TEST(EditHistory, UndoGoesBackWhenThePresentCannotBeKeptAndTheRedoStepsGo) {
    CEditHistory history;
    for (int tag = 0; tag < 3; ++tag) history.Record(Step(tag));
    EditStep current = Step(3);
    ASSERT_TRUE(history.Undo(&current));
    ASSERT_EQ(2, current.state.cx);
    ASSERT_TRUE(history.CanRedo());
    EditStep notKept;  // the present could not be read
    ASSERT_TRUE(history.Undo(&notKept, false));
    EXPECT_EQ(1, notKept.state.cx) << "back to the earlier picture";
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(1u, history.UndoCount());
    EXPECT_EQ(100u, history.Bytes()) << "only picture 0 is left";
    EXPECT_EQ((std::vector<int>{0}), UndoAll(history, 1));
    EditStep none;
    EXPECT_FALSE(history.Undo(&none, false)) << "nothing to undo";
}

TEST(EditHistory, StepBlocksHoldTheirPixelsOrAreNotMade) {
    CDibBlock block = NewStepBlock(401, 3, 24);
    ASSERT_TRUE(block);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
    EXPECT_EQ(401, header->biWidth);
    EXPECT_EQ(3, header->biHeight);
    EXPECT_EQ(24, header->biBitCount);
    EXPECT_EQ(sizeof(BITMAPINFOHEADER) + 3u * 1204u, DibBlockSize(block.Get())) << "rows padded to 4 bytes";
    DibUnlock(block.Get());
    EXPECT_FALSE(NewStepBlock(0, 10, 24));
    EXPECT_FALSE(NewStepBlock(70000, 70000, 24)) << "a size beyond 32 bits";
    DibSetHostSizeLimit(1000);
    EXPECT_FALSE(NewStepBlock(100, 100, 24)) << "no memory";
    DibSetHostSizeLimit(0);
}

TEST(EditHistory, ClearFreesEveryBlock) {
    const long before = DibLiveBlocks();
    {
        CEditHistory history;
        for (int tag = 0; tag < 4; ++tag) history.Record(Step(tag, 100, 50));
        EditStep current = Step(4);
        history.Undo(&current);
        EXPECT_EQ(before + 9, DibLiveBlocks());
        history.Clear();
        EXPECT_EQ(0u, history.Bytes());
        EXPECT_FALSE(history.CanUndo());
        EXPECT_FALSE(history.CanRedo());
    }
    EXPECT_EQ(before, DibLiveBlocks());
}

}  // namespace

namespace {

// A stroke's pieces one after another, as the edit window covers them: how often the kept
// rectangle had to be read again, and that it always held what the stroke drew.
struct StrokeReads {
    int widenings = 0;
    RECT kept{};
};
StrokeReads Covered(const RECT& picture, const std::vector<POINT>& points, int halfWidth) {
    StrokeReads reads;
    for (const POINT& p : points) {
        RECT wanted = {p.x - halfWidth, p.y - halfWidth, p.x + halfWidth + 1, p.y + halfWidth + 1};
        wanted.left = std::max(wanted.left, picture.left);
        wanted.top = std::max(wanted.top, picture.top);
        wanted.right = std::min(wanted.right, picture.right);
        wanted.bottom = std::min(wanted.bottom, picture.bottom);
        if (wanted.left >= wanted.right || wanted.top >= wanted.bottom) continue;
        const RECT& k = reads.kept;
        const bool inside = k.left < k.right && wanted.left >= k.left && wanted.top >= k.top &&
                            wanted.right <= k.right && wanted.bottom <= k.bottom;
        if (inside) continue;
        const RECT wider = WidenStrokeArea(k, wanted, picture);
        EXPECT_TRUE(wider.left <= wanted.left && wider.top <= wanted.top && wider.right >= wanted.right &&
                    wider.bottom >= wanted.bottom)
            << "the piece at " << p.x << "," << p.y << " is kept";
        if (k.left < k.right) {
            EXPECT_TRUE(wider.left <= k.left && wider.top <= k.top && wider.right >= k.right && wider.bottom >= k.bottom)
                << "what was kept stays kept";
        }
        EXPECT_TRUE(wider.left >= picture.left && wider.top >= picture.top && wider.right <= picture.right &&
                    wider.bottom <= picture.bottom);
        reads.kept = wider;
        ++reads.widenings;
    }
    return reads;
}

}  // namespace

// A stroke across a picture of one to three monitors reads its kept pixels again only a few
// times: each read takes the whole kept rectangle, so a fixed lead read a three-monitor
// picture some ninety times over for one diagonal stroke (seconds of a stalled mouse), while a
// lead that grows with what is kept reads it a handful of times. A short stroke is read once.
TEST(EditHistory, AStrokeAcrossSeveralMonitorsWidensItsKeptPixelsOnlyAFewTimes) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<POINT> points;
        int most;  // widenings at most
    };
    auto line = [](POINT a, POINT b) {
        std::vector<POINT> points;
        const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (int i = 0; i <= n; ++i)
            points.push_back(POINT{a.x + (b.x - a.x) * i / std::max(n, 1), a.y + (b.y - a.y) * i / std::max(n, 1)});
        return points;
    };
    auto zigzag = [&](int w, int h) {
        std::vector<POINT> points;
        for (int k = 0; k < 6; ++k) {
            const std::vector<POINT> part = line(POINT{k % 2 ? w - 1 : 0, k * h / 6}, POINT{k % 2 ? 0 : w - 1, (k + 1) * h / 6});
            points.insert(points.end(), part.begin(), part.end());
        }
        return points;
    };
    const Case cases[] = {
        {"a short stroke", 3840, 2160, line(POINT{1000, 1000}, POINT{1100, 1060}), 1},
        {"a diagonal over 4K", 3840, 2160, line(POINT{0, 0}, POINT{3839, 2159}), 12},
        {"a diagonal over three monitors", 11520, 2160, line(POINT{0, 0}, POINT{11519, 2159}), 14},
        {"from the middle out to the left and right", 11520, 2160,
         [&] {
             std::vector<POINT> points = line(POINT{5760, 1080}, POINT{0, 1000});
             const std::vector<POINT> back = line(POINT{0, 1000}, POINT{11519, 1200});
             points.insert(points.end(), back.begin(), back.end());
             return points;
         }(),
         10},
        {"a zigzag over three monitors", 11520, 2160, zigzag(11520, 2160), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT picture = {0, 0, c.w, c.h};
        const StrokeReads reads = Covered(picture, c.points, 3);
        EXPECT_LE(reads.widenings, c.most);
        EXPECT_GE(reads.widenings, 1);
    }
}
