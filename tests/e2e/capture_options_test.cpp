// The capture options of the Settings menu, driven as a user drives them: a delay counts down
// where the user sees it (a small count window) and takes the picture afterwards without the
// count in it, Escape calls it off; Include Pointer draws the pointer into the picture at its
// position, and without it the picture has none. The picture is read back from a quick save.
#include "tests/support/CountWindow.h"
#include "tests/support/PatternSession.h"
#include "tests/support/QuickSaves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;
using namespace tessary_e2e::pattern_session;

class CaptureOptionsE2e : public PatternSession {
protected:
    void SetUp() override { DeleteQuickSaves(PicturesFolder()); }
    void TearDown() override {
        PatternSession::TearDown();
        DeleteQuickSaves(PicturesFolder());
    }

    // Settings > Delay > the item's key ('N', '3', '5', '0').
    void ChooseDelay(char key) {
        ASSERT_TRUE(app_.Foreground());
        ChooseMenu('S', {'D', static_cast<WORD>(key)});
    }

    void ChooseIncludePointer() {
        ASSERT_TRUE(app_.Foreground());
        ChooseMenu('S', {'P'});
    }

    // The whole screen as Tessary took it, through CTRL+S into the Pictures folder.
    void QuickSavedPicture(Picture* picture) {
        ASSERT_TRUE(app_.Restored());
        ASSERT_TRUE(app_.Foreground());
        PressCombination({VK_CONTROL, 'S'});
        std::set<std::string> names;
        ASSERT_TRUE(WaitFor([&] { return !(names = QuickSaves(PicturesFolder(), ".png")).empty(); }, 15000));
        ASSERT_TRUE(Decode(WaitFile(PicturesFolder() + "\\" + *names.begin()), picture));
    }

    // Pixels of the picture near the point (a 16 x 16 square from it) that are not the pattern.
    int NotPatternNear(const Picture& picture, POINT at) const {
        const RECT rc = pattern_.Rect();
        int n = 0;
        for (int y = at.y; y < at.y + 16; ++y)
            for (int x = at.x; x < at.x + 16; ++x)
                if (picture.At(rc.left + x, rc.top + y) != PatternAt(x, y)) ++n;
        return n;
    }
};

TEST_F(CaptureOptionsE2e, DelayedScreenCaptureComesAfterTheCountWithoutTheCountInIt) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(ChooseDelay('3'));
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    const DWORD start = GetTickCount();
    HWND count = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (count = CountWindow()) != nullptr; }, 3000)) << "the count is shown";
    RECT countRect{};
    GetWindowRect(count, &countRect);
    POINT pointer{};
    GetCursorPos(&pointer);
    EXPECT_TRUE(CountInCornerOfWorkAreaAt(count, pointer)) << "clear of the taskbar, scaled as the screen is";
    EXPECT_NE(count, GetForegroundWindow()) << "the count never takes the focus";
    ASSERT_TRUE(WaitFor([] { return CountWindow() == nullptr; }, 10000)) << "the count goes";
    EXPECT_GE(GetTickCount() - start, 2000u) << "the count lasted its seconds";

    Picture picture;
    ASSERT_NO_FATAL_FAILURE(QuickSavedPicture(&picture));
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), picture.w);
    const RECT rc = pattern_.Rect();
    for (POINT p : kSamples)
        EXPECT_EQ(PatternAt(p.x, p.y), picture.At(rc.left + p.x, rc.top + p.y)) << "the pattern in the picture";
    // The count window was white with its text: none of it is in the picture.
    int white = 0;
    for (int y = countRect.top + 2; y < countRect.bottom - 2; ++y)
        for (int x = countRect.left + 2; x < countRect.right - 2; ++x)
            if (picture.At(x, y) == RGB(255, 255, 255)) ++white;
    EXPECT_LT(white, (countRect.right - countRect.left) * (countRect.bottom - countRect.top) / 2)
        << "the count window is not in the picture";
}

TEST_F(CaptureOptionsE2e, EscapeCallsTheCountOffAndNoPictureIsTaken) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(ChooseDelay('3'));
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    ASSERT_TRUE(WaitFor([] { return CountWindow() != nullptr; }, 3000));
    Tap(VK_ESCAPE);
    ASSERT_TRUE(WaitFor([] { return CountWindow() == nullptr; }, 2000)) << "Escape ends the count at once";
    ASSERT_TRUE(app_.Restored()) << "the main window is back";
    // Past the end the count would have had: the window is never hidden for a capture.
    EXPECT_FALSE(WaitFor([&] { return !IsWindowVisible(app_.Hwnd()) || IsIconic(app_.Hwnd()); }, 4000));
    ASSERT_TRUE(app_.Foreground());
    PressCombination({VK_CONTROL, 'S'});
    EXPECT_EQ("Nothing To Save!! Capture A Screen First!!", AnswerBox(app_, "Error", IDOK)) << "no picture was taken";
}

// The pointer rests on the pattern's red area while the delayed capture is taken.
TEST_F(CaptureOptionsE2e, IncludePointerDrawsThePointerAtItsPositionAndOffLeavesItOut) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(ChooseDelay('3'));
    const POINT at{60, 50};
    const RECT rc = pattern_.Rect();
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "pointer on" : "pointer off");
        if (on) ASSERT_NO_FATAL_FAILURE(ChooseIncludePointer());
        DeleteQuickSaves(PicturesFolder());
        ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
        ASSERT_TRUE(WaitFor([] { return CountWindow() != nullptr; }, 3000));
        ASSERT_TRUE(PointerTo(rc.left + at.x, rc.top + at.y));
        ASSERT_TRUE(WaitFor([] { return CountWindow() == nullptr; }, 10000));
        Picture picture;
        ASSERT_NO_FATAL_FAILURE(QuickSavedPicture(&picture));
        const int drawn = NotPatternNear(picture, at);
        if (on) EXPECT_GT(drawn, 10) << "the pointer's shape from its hot spot";
        else EXPECT_EQ(0, drawn) << "no pointer in the picture";
        // Away from the pointer the pattern is untouched either way.
        EXPECT_EQ(0, NotPatternNear(picture, POINT{120, 90}));
    }
}

// Get Area from the tray during a screen capture's count: the count starts again for the area,
// and after it the two clicks choose the area on the screen as it is then.
TEST_F(CaptureOptionsE2e, AnotherCommandDuringTheCountReplacesIt) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(ChooseDelay('3'));
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    HWND screenCount = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (screenCount = CountWindow()) != nullptr; }, 3000));
    app_.TrayMessage(WM_RBUTTONUP);
    ASSERT_TRUE(ChooseFromMenu('A')) << "Get Area from the tray menu";
    // The screen's count is still up until Tessary takes the command, and the area's count
    // replaces it with a window of its own: between the two no count is shown at all.
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(screenCount) && CountWindow() != nullptr; }, 3000))
        << "the area's own count";
    ASSERT_TRUE(WaitFor([] { return CountWindow() == nullptr; }, 10000));
    const RECT rc = pattern_.Rect();
    const COLORREF c = PatternAt(70, 10);
    ASSERT_NO_FATAL_FAILURE(SelectAreaByClicks(app_, {rc.left + 40, rc.top + 10}, {rc.left + 160, rc.top + 100},
                                               {rc.left + 70, rc.top + 10},
                                               RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c))));
    Picture picture;
    ASSERT_NO_FATAL_FAILURE(QuickSavedPicture(&picture));
    EXPECT_EQ(120, picture.w) << "the area, not the screen";
    EXPECT_EQ(90, picture.h);
    EXPECT_EQ(PatternAt(40 + 30, 10 + 40), picture.At(30, 40));
}

}  // namespace
