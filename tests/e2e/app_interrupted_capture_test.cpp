// A window or area capture that the user interrupts with a screen capture, before the click that
// would end it: the screen is taken, the pending capture is over (no frame left on the window,
// clicks reach other programs again) and the same command works as before.
#include "tests/support/FocusTarget.h"
#include "tests/support/TestPattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tessary_e2e;

enum class Pending { Window, Area };
enum class Interrupt { HotKey, TrayGetScreen };

struct Case {
    Pending pending;
    Interrupt interrupt;
};

std::string Name(const Case& c) {
    return std::string(c.pending == Pending::Window ? "Capture Window" : "Select Area") + " interrupted by " +
           (c.interrupt == Interrupt::HotKey ? "the screen hot key" : "the tray's Get Screen");
}

class InterruptedCapture : public ::testing::Test {
protected:
    void TearDown() override {
        app_.Stop();
        other_.Stop();
    }
    // The screen is taken, the pending capture ends and the command works again.
    void Run(const Case& c);

    TessaryProcess app_;
    FocusTarget other_;
};

void InterruptedCapture::Run(const Case& c) {
    SCOPED_TRACE(Name(c));
    // Side by side and apart: the pattern to capture, another program of ours below it, and
    // Tessary to their right.
    TestPattern pattern(20, 300);
    ASSERT_TRUE(WaitFor([&] { return pattern.Shown(); }));
    ASSERT_TRUE(other_.Start(20, 500, 300, 150));
    ASSERT_TRUE(app_.Start());
    SetWindowPos(app_.Hwnd(), nullptr, 500, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const RECT rc = pattern.Rect();
    const POINT aim = {rc.left + kPickPoint.x, rc.top + kPickPoint.y};
    const POINT onFrame = {rc.left + kOnTheFrame.x, rc.top + kOnTheFrame.y};
    const COLORREF frameGround = PatternAt(kOnTheFrame.x, kOnTheFrame.y);
    ASSERT_FALSE(ScrollBarsShown(app_)) << "no capture yet";

    // The capture starts and waits for its click.
    if (c.pending == Pending::Window) {
        ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_WINDOW));
        ASSERT_TRUE(WaitFor([&] { return IsIconic(app_.Hwnd()) != FALSE; })) << "Capture Window minimises Tessary";
        ASSERT_TRUE(PointerTo(aim.x, aim.y));
        ASSERT_TRUE(WaitFor([&] { return ScreenPixel(onFrame.x, onFrame.y) == kFrameBlue; }, 10000))
            << "the window under the pointer is framed: tracking runs";
    } else {
        ASSERT_TRUE(ClickButton(app_, IDC_SELECT_AREA));
        ASSERT_TRUE(WaitFor([&] { return IsIconic(app_.Hwnd()) != FALSE; })) << "Select Area minimises Tessary";
        ASSERT_TRUE(PointerTo(aim.x, aim.y));
    }

    // The user takes the whole screen instead.
    if (c.interrupt == Interrupt::HotKey) {
        ASSERT_TRUE(other_.TakeFocus());  // pressed while another program has the keyboard
        PressCombination({VK_CONTROL, VK_SHIFT, VK_F12});
    } else {
        app_.TrayMessage(WM_RBUTTONUP);
        ASSERT_TRUE(ChooseFromMenu('S'));
    }
    // Only a picture of the whole screen is larger than the pane.
    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000)) << "the screen capture is taken";
    ASSERT_TRUE(app_.Restored());
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(onFrame.x, onFrame.y) == frameGround; }, 5000))
        << "no frame is left on the window: " << std::hex << ScreenPixel(onFrame.x, onFrame.y);

    // The mouse belongs to everyone again: a click in the other program reaches it.
    const LRESULT clicks = other_.MouseButtons();
    ASSERT_TRUE(ClickAt(other_.Inside().x, other_.Inside().y));
    EXPECT_TRUE(WaitFor([&] { return other_.MouseButtons() >= clicks + 2; }, 5000))
        << "the click was swallowed: the mouse hook or the mouse capture stayed";

    // And the same command works again.
    if (c.pending == Pending::Window) {
        ASSERT_NO_FATAL_FAILURE(CaptureWindowByButton(app_, rc));
        EXPECT_TRUE(WaitPreview(app_, kPatternWidth, kPatternHeight, 0, 0));
    } else {
        ASSERT_TRUE(ClickButton(app_, IDC_SELECT_AREA));
        ASSERT_NO_FATAL_FAILURE(SelectAreaByClicks(app_, {rc.left + 40, rc.top + 10}, {rc.left + 160, rc.top + 100},
                                                   {rc.left + 70, rc.top + 10}, RGB(0, 255, 255)));
        EXPECT_TRUE(WaitPreview(app_, 120, 90, 40, 10));
    }
}

}  // namespace

TEST_F(InterruptedCapture, CaptureWindowByTheScreenHotKey) { Run({Pending::Window, Interrupt::HotKey}); }
TEST_F(InterruptedCapture, CaptureWindowByTheTraysGetScreen) { Run({Pending::Window, Interrupt::TrayGetScreen}); }
TEST_F(InterruptedCapture, SelectAreaByTheScreenHotKey) { Run({Pending::Area, Interrupt::HotKey}); }
TEST_F(InterruptedCapture, SelectAreaByTheTraysGetScreen) { Run({Pending::Area, Interrupt::TrayGetScreen}); }
