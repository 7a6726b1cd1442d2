// The edit windows' undo history: the order of undo and redo, a new change dropping the redo
// steps, and the memory bound, which drops the oldest steps first and always keeps one.
#include "image/EditHistory.h"

#include <gtest/gtest.h>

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
