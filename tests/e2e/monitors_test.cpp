// Tessary on a desk of two monitors: an 800 x 600 monitor to the left of a 1024 x 768 primary,
// so that the second one's Windows coordinates are negative. The two-monitor layer of the test
// command (scripts/layers/monitors.sh) runs these on an X server with two outputs; on the single
// monitor of the other layers they skip themselves.
#include "edit/EditResources.h"
#include "tests/support/CountWindow.h"
#include "tests/support/Menus.h"
#include "tests/support/Monitors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) {
        auto* found = reinterpret_cast<std::vector<MONITORINFO>*>(data);
        found->push_back(info);
    }
    return TRUE;
}

// The desk the layer sets up is the one every other test here relies on.
TEST(TwoMonitorsDesk, TheSecondMonitorLiesLeftOfThePrimary) {
    TESSARY_NEED_TWO_MONITORS();
    EXPECT_EQ(2, GetSystemMetrics(SM_CMONITORS));
    EXPECT_EQ(-800, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(0, GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(1824, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(768, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_EQ(1024, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(768, GetSystemMetrics(SM_CYSCREEN));

    std::vector<MONITORINFO> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    ASSERT_EQ(2u, monitors.size());
    bool primary = false, second = false;
    for (const MONITORINFO& m : monitors) {
        const RECT& r = m.rcMonitor;
        if (m.dwFlags & MONITORINFOF_PRIMARY)
            primary = r.left == 0 && r.top == 0 && r.right == 1024 && r.bottom == 768;
        else
            second = r.left == -800 && r.top == 0 && r.right == 0 && r.bottom == 600;
    }
    EXPECT_TRUE(primary) << "the primary at 0,0 - 1024,768";
    EXPECT_TRUE(second) << "the second at -800,0 - 0,600";

    // The screen DC reaches both: a pixel of the second monitor is read like any other, and the
    // pointer, put through the X server, lands there.
    HDC screen = GetDC(nullptr);
    EXPECT_NE(CLR_INVALID, GetPixel(screen, -400, 300)) << "the second monitor's pixels are readable";
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(PointerTo(-400, 300)) << "the pointer reaches the second monitor";
}

// The captures on the desk: a known pattern on the second monitor, or across both, taken by
// each command; the picture comes back through the clipboard and is compared pixel by pixel.
class TwoMonitorsCapture : public ::testing::Test {
protected:
    void SetUp() override { TESSARY_NEED_TWO_MONITORS(); }
    void TearDown() override { app_.Stop(); }

    // With no window manager (this layer has none), a minimised window stays on the screen
    // where it was (measured: Select Area took Tessary's own window with the pattern), so
    // Tessary is put aside, right of the patterns on the primary.
    void StartBeside(const TestPattern& pattern) {
        ASSERT_TRUE(WaitFor([&] { return pattern.Shown(); })) << "the pattern is on the screen";
        ASSERT_TRUE(app_.Start());
        SetWindowPos(app_.Hwnd(), nullptr, kTessaryX, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ASSERT_TRUE(WaitFor([&] {
            RECT rc;
            return GetWindowRect(app_.Hwnd(), &rc) && rc.left == kTessaryX;
        }));
        app_.CatchUp();
    }
    static const int kTessaryX = 450;
    Picture Copied() {
        Picture picture;
        EXPECT_TRUE(CopiedPicture(app_, TestFolder("monitors_e2e") + "copied.bmp", &picture));
        return picture;
    }

    // Capture Window on the pattern at (x, y): the picture is the pattern, pixel for pixel.
    void CaptureWindowOfPatternAt(int x, int y) {
        TestPattern pattern(x, y);
        ASSERT_NO_FATAL_FAILURE(StartBeside(pattern));
        ASSERT_NO_FATAL_FAILURE(CaptureWindowByButton(app_, pattern.Rect()));
        ASSERT_TRUE(WaitPreview(app_, kPatternWidth, kPatternHeight, 0, 0));
        const Picture picture = Copied();
        ASSERT_EQ(kPatternWidth, picture.w);
        ASSERT_EQ(kPatternHeight, picture.h);
        EXPECT_TRUE(PatternInPicture(picture, 0, 0, 0, 0, kPatternWidth, kPatternHeight));
    }

    // Select Area on the pattern at (x, y), from inside its red half to inside its green one
    // (across x = 0 when the pattern spans both monitors), dragged up and to the left so that
    // the corners must be put in order: the picture is that part of the pattern exactly.
    void SelectAreaOfPatternAt(int x, int y) {
        TestPattern pattern(x, y);
        ASSERT_NO_FATAL_FAILURE(StartBeside(pattern));
        const RECT rc = pattern.Rect();
        ASSERT_TRUE(ClickButton(app_, IDC_SELECT_AREA));
        ASSERT_NO_FATAL_FAILURE(SelectAreaByClicks(app_, {rc.left + 190, rc.top + 130}, {rc.left + 20, rc.top + 30},
                                                   {rc.left + 50, rc.top + 30}, RGB(0, 255, 255)));
        ASSERT_TRUE(WaitPreview(app_, 170, 100, 20, 30));
        const Picture picture = Copied();
        ASSERT_EQ(170, picture.w);
        ASSERT_EQ(100, picture.h);
        EXPECT_TRUE(PatternInPicture(picture, -20, -30, 0, 0, 170, 100));
    }

    TessaryProcess app_;
};

TEST_F(TwoMonitorsCapture, CaptureWindowOnTheSecondMonitor) { CaptureWindowOfPatternAt(-600, 200); }
TEST_F(TwoMonitorsCapture, CaptureWindowAcrossBothMonitors) { CaptureWindowOfPatternAt(-100, 200); }
TEST_F(TwoMonitorsCapture, SelectAreaOnTheSecondMonitor) { SelectAreaOfPatternAt(-600, 200); }
TEST_F(TwoMonitorsCapture, SelectAreaAcrossBothMonitors) { SelectAreaOfPatternAt(-100, 200); }

TEST_F(TwoMonitorsCapture, CaptureScreenTakesTheWholeDesktop) {
    // One pattern on each monitor, and one that reaches down past the second monitor's bottom
    // edge into the corner that no monitor shows (the X server still keeps its pixels there).
    TestPattern left(-700, 100), right(100, 500), overTheEdge(-300, 500);
    ASSERT_TRUE(WaitFor([&] { return left.Shown() && overTheEdge.Shown(); }));
    ASSERT_NO_FATAL_FAILURE(StartBeside(right));
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000)) << "the screen capture is taken";
    ASSERT_TRUE(app_.Restored());
    const Picture picture = Copied();
    ASSERT_EQ(1824, picture.w) << "both monitors side by side";
    ASSERT_EQ(768, picture.h);
    // The desktop's (-800, 0) is the picture's (0, 0).
    EXPECT_TRUE(PatternInPicture(picture, 100, 100, 100, 100, kPatternWidth, kPatternHeight)) << "the second monitor";
    EXPECT_TRUE(PatternInPicture(picture, 900, 500, 900, 500, kPatternWidth, kPatternHeight)) << "the primary";
    EXPECT_TRUE(PatternInPicture(picture, 500, 500, 500, 500, kPatternWidth, 100)) << "down to the monitor's edge";
    EXPECT_TRUE(BlackInPicture(picture, 0, 600, 800, 168)) << "no monitor shows the corner below the second one";
}

// Where windows appear: an edit window opened from a main window on the second monitor is
// centred on that monitor, and the main window that a capture hid comes back where it was.
TEST_F(TwoMonitorsCapture, WindowsAppearOnTheMainWindowsMonitor) {
    TestPattern pattern(-600, 200);
    ASSERT_NO_FATAL_FAILURE(StartBeside(pattern));
    ASSERT_NO_FATAL_FAILURE(CaptureWindowByButton(app_, pattern.Rect()));
    ASSERT_TRUE(WaitPreview(app_, kPatternWidth, kPatternHeight, 0, 0));

    const int mainX = -780, mainY = 10;
    SetWindowPos(app_.Hwnd(), nullptr, mainX, mainY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitFor([&] {
        RECT rc;
        return GetWindowRect(app_.Hwnd(), &rc) && rc.left == mainX;
    }));
    app_.CatchUp();
    ASSERT_TRUE(ClickButton(app_, IDC_EDIT));
    HWND edit = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (edit = app_.FindOwn("Edit", "Tessary")) != nullptr; }, 10000))
        << "an edit window opens";
    RECT window;
    ASSERT_TRUE(GetWindowRect(edit, &window));
    // The second monitor is -800,0 - 0,600: its middle is (-400, 300).
    EXPECT_EQ(-400 - kPatternWidth / 2, window.left) << "centred on the main window's monitor";
    EXPECT_EQ(300 - kPatternHeight / 2, window.top);

    // A capture hides the main window and brings it back at its place.
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000)) << "the screen capture is taken";
    ASSERT_TRUE(app_.Restored());
    RECT main;
    ASSERT_TRUE(GetWindowRect(app_.Hwnd(), &main));
    EXPECT_EQ(mainX, main.left) << "the main window comes back on the second monitor";
    EXPECT_EQ(mainY, main.top);
}

// A delayed capture counts down where the user looks: on the monitor the pointer is on, in the
// corner of its work area, at its scale.
TEST_F(TwoMonitorsCapture, TheCountStandsOnThePointersMonitor) {
    TestPattern pattern(-600, 200);
    ASSERT_NO_FATAL_FAILURE(StartBeside(pattern));
    ASSERT_TRUE(app_.Foreground());
    ASSERT_TRUE(ChooseMenuItem(app_, 'S', {'D', '3'}));
    const POINT pointers[] = {{-400, 300}, {300, 700}};  // the second monitor, the primary
    for (POINT p : pointers) {
        SCOPED_TRACE(p.x < 0 ? "pointer on the second monitor" : "pointer on the primary");
        ASSERT_TRUE(app_.Restored());
        ASSERT_TRUE(PointerTo(p.x, p.y));
        PressCombination({VK_CONTROL, VK_SHIFT, VK_F12});
        HWND count = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (count = CountWindow()) != nullptr; }, 5000)) << "the count is shown";
        EXPECT_TRUE(CountInCornerOfWorkAreaAt(count, p));
        Tap(VK_ESCAPE);
        ASSERT_TRUE(WaitFor([] { return CountWindow() == nullptr; }, 5000)) << "Escape calls it off";
    }
}

// Crop in an edit window of the whole desk, whose picture is wider than the desk reaches right
// of its origin: the selection is held inside the picture, not inside the desk's rectangle (which
// cut a crop beyond picture x 1024 to a negative width).
TEST_F(TwoMonitorsCapture, CropInAnEditWindowOfTheWholeDeskCutsThePartSelected) {
    TestPattern pattern(100, 100);  // the picture's (900, 100)
    ASSERT_NO_FATAL_FAILURE(StartBeside(pattern));
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000)) << "the screen capture is taken";
    ASSERT_TRUE(app_.Restored());
    ASSERT_TRUE(ClickButton(app_, IDC_EDIT));
    HWND edit = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (edit = app_.FindOwn("Edit", "Tessary")) != nullptr; }, 10000))
        << "an edit window opens";
    WaitForInputIdle(app_.Process(), 5000);

    // The window moved so that its picture starts at the desk's left edge, 350 down: the
    // pattern shows at (100, 450) on the primary, clear of the pattern and of the main window.
    const POINT origin = {-800, 350};
    RECT window;
    ASSERT_TRUE(GetWindowRect(edit, &window));
    POINT client = {0, 0};
    ClientToScreen(edit, &client);
    SetWindowPos(edit, nullptr, origin.x - (client.x - window.left), origin.y - (client.y - window.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitFor([&] {
        POINT at = {0, 0};
        return ClientToScreen(edit, &at) && at.x == origin.x && at.y == origin.y;
    })) << "the edit window is where it was put";
    app_.CatchUp();
    ASSERT_TRUE(WaitFor([&] { return ScreenPixel(100 + 150, 450 + 30) == PatternAt(150, 30); }, 10000))
        << "the window shows the pattern there";

    // Edit > Crop, and two clicks: the picture's (1040, 120) to (1090, 220), x beyond 1024.
    ASSERT_TRUE(app_.Foreground(edit));
    ASSERT_TRUE(ChooseMenuItem(app_, 'D', {'C'}));
    ASSERT_TRUE(PointerClick(origin.x + 1040, origin.y + 120));
    ASSERT_TRUE(PointerTo(origin.x + 1065, origin.y + 170));
    ASSERT_TRUE(PointerClick(origin.x + 1090, origin.y + 220));
    ASSERT_TRUE(WaitFor([&] {
        RECT rc;
        return GetWindowRect(edit, &rc) && rc.right - rc.left < 1000;
    }, 10000)) << "the window takes the cut's size";

    Picture picture;
    ASSERT_TRUE(CopiedPicture(app_, TestFolder("monitors_e2e") + "cropped.bmp", &picture, edit));
    ASSERT_EQ(50, picture.w) << "the part selected, not one cut at the desk's right edge";
    ASSERT_EQ(100, picture.h);
    // The desk's (240, 120): the pattern's (140, 20).
    EXPECT_TRUE(PatternInPicture(picture, -140, -20, 0, 0, 50, 100));

    // The slot's first Resize dialog proposes the selection's size, held as the picture holds it.
    ASSERT_TRUE(app_.Foreground(edit));
    ASSERT_TRUE(ChooseMenuItem(app_, 'D', {'R'}));
    HWND dialog = app_.WaitOwn(kDialogClassName, "ReSize");
    ASSERT_NE(nullptr, dialog) << "the Resize dialog opens";
    char width[32] = "", height[32] = "";
    GetDlgItemTextA(dialog, IDC_RESIZE_WIDTH, width, sizeof width);
    GetDlgItemTextA(dialog, IDC_RESIZE_HEIGHT, height, sizeof height);
    EXPECT_STREQ("50", width);
    EXPECT_STREQ("100", height);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "the dialog closes";
}

// The layout changes while Tessary runs (the second monitor moves to the primary's right): the
// next capture takes the desk as it is now. Wine tells a running program of an X server's new
// layout through its metrics only (measured: GetSystemMetrics follows at once, no
// WM_DISPLAYCHANGE comes), so the test sends the message as the system would.
class TwoMonitorsLayout : public TwoMonitorsCapture {
protected:
    void TearDown() override {
        TwoMonitorsCapture::TearDown();
        EXPECT_TRUE(MonitorLayout("--left-of")) << "the desk as the other tests need it";
        WaitFor([] { return GetSystemMetrics(SM_XVIRTUALSCREEN) == -800; }, 10000);
    }
};

TEST_F(TwoMonitorsLayout, TheNextCaptureTakesTheNewLayout) {
    // A first capture on the layout Tessary started with (it reads the desk too).
    TestPattern left(-600, 200);
    ASSERT_NO_FATAL_FAILURE(StartBeside(left));
    ASSERT_NO_FATAL_FAILURE(CaptureWindowByButton(app_, left.Rect()));
    ASSERT_TRUE(WaitPreview(app_, kPatternWidth, kPatternHeight, 0, 0));
    ASSERT_FALSE(ScrollBarsShown(app_));

    ASSERT_TRUE(MonitorLayout("--right-of"));
    ASSERT_TRUE(WaitFor([] { return GetSystemMetrics(SM_XVIRTUALSCREEN) == 0; }, 10000)) << "the layout changed";
    EXPECT_EQ(1824, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    // A window made before the change keeps its place on the X server, which is no longer the
    // place Wine gives it; moved, it is put where Wine says.
    SetWindowPos(app_.Hwnd(), nullptr, kTessaryX + 10, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(WaitFor([&] {
        RECT rc;
        return GetWindowRect(app_.Hwnd(), &rc) && rc.left == kTessaryX + 10;
    }));
    app_.CatchUp();
    PostMessageA(app_.Hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));

    // A pattern on each monitor where it is now (the second at 1024,0 - 1824,600).
    TestPattern right(1300, 300), primary(100, 500);
    ASSERT_TRUE(WaitFor([&] { return right.Shown() && primary.Shown(); }));
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000)) << "the screen capture is taken";
    ASSERT_TRUE(app_.Restored());
    const Picture picture = Copied();
    ASSERT_EQ(1824, picture.w);
    ASSERT_EQ(768, picture.h);
    // The desktop's origin is the primary's now: picture and screen coordinates agree.
    EXPECT_TRUE(PatternInPicture(picture, 1300, 300, 1300, 300, kPatternWidth, kPatternHeight)) << "the second monitor";
    EXPECT_TRUE(PatternInPicture(picture, 100, 500, 100, 500, kPatternWidth, kPatternHeight)) << "the primary";
    EXPECT_TRUE(BlackInPicture(picture, 1024, 600, 800, 168)) << "below the second monitor, now at the right";
}

// Settings > Capture Screen > Monitor Under Pointer: the screen hot key takes the monitor the
// pointer is on, and the choice is there again at the next start (HKCU\Software\Tessary).
class TwoMonitorsScreenChoice : public TwoMonitorsCapture {
protected:
    void SetUp() override {
        TwoMonitorsCapture::SetUp();
        ForgetChoice();
    }
    void TearDown() override {
        TwoMonitorsCapture::TearDown();
        ForgetChoice();
    }
    static void ForgetChoice() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tessary", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, "CaptureScreenArea");
            RegCloseKey(key);
        }
    }
    static DWORD StoredChoice() {
        DWORD value = 0xFFFF, size = sizeof value;
        RegGetValueA(HKEY_CURRENT_USER, "Software\\Tessary", "CaptureScreenArea", RRF_RT_REG_DWORD, nullptr, &value,
                     &size);
        return value;
    }
    // The screen hot key with the pointer at (x, y): the picture taken.
    Picture ScreenByHotKeyAt(int x, int y) {
        EXPECT_TRUE(PointerTo(x, y));
        PressCombination({VK_CONTROL, VK_SHIFT, VK_F12});
        // Tessary hides while it takes the screen (some 400 ms at least) and comes back.
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(app_.Hwnd()); }, 10000)) << "the screen capture starts";
        EXPECT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000)) << "the screen capture is taken";
        EXPECT_TRUE(app_.Restored());
        return Copied();
    }
};

TEST_F(TwoMonitorsScreenChoice, TheMonitorUnderThePointerIsRemembered) {
    TestPattern left(-700, 100);
    ASSERT_NO_FATAL_FAILURE(StartBeside(left));
    ASSERT_TRUE(app_.Foreground());
    ASSERT_TRUE(ChooseMenuItem(app_, 'S', {'N', 'M'}));
    EXPECT_TRUE(WaitFor([] { return StoredChoice() == 1; }, 5000)) << "written when chosen";

    // The next run starts with it.
    app_.Stop();
    ASSERT_TRUE(app_.Start());
    SetWindowPos(app_.Hwnd(), nullptr, kTessaryX, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    app_.CatchUp();
    const Picture second = ScreenByHotKeyAt(-400, 500);
    ASSERT_EQ(800, second.w) << "the second monitor alone";
    ASSERT_EQ(600, second.h);
    EXPECT_TRUE(PatternInPicture(second, 100, 100, 100, 100, kPatternWidth, kPatternHeight));
    const Picture primary = ScreenByHotKeyAt(300, 700);
    EXPECT_EQ(1024, primary.w) << "the primary alone";
    EXPECT_EQ(768, primary.h);

    // And the whole desktop again, remembered as well.
    ASSERT_TRUE(app_.Foreground());
    ASSERT_TRUE(ChooseMenuItem(app_, 'S', {'N', 'W'}));
    EXPECT_TRUE(WaitFor([] { return StoredChoice() == 0; }, 5000));
    const Picture desk = ScreenByHotKeyAt(300, 700);
    EXPECT_EQ(1824, desk.w);
}

}  // namespace
