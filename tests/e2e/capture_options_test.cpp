// The capture options of the Settings menu, driven as a user drives them: a delay counts down
// where the user sees it (a small count window) and takes the picture afterwards without the
// count in it, Escape calls it off; Include Pointer draws the pointer into the picture at its
// position, and without it the picture has none. The picture is read back from a quick save.
#include "tests/support/CountWindow.h"
#include "tests/support/PatternSession.h"
#include "tests/support/QuickSaves.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;
using namespace tessary_e2e::pattern_session;

// A taskbar along the bottom of the desk, a window of the taskbar's class: Wine's desktop keeps
// a visible one out of the work area that programs started after it read. It takes the tray's
// messages too (it is the first window of that class), and keeps every icon, as a taskbar does.
class BottomTaskbar {
public:
    explicit BottomTaskbar(int height) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
        const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
        m_top = cy - height;
        m_hwnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, "", WS_POPUP, 0, m_top,
                                 cx, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (m_hwnd) ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
    }
    ~BottomTaskbar() {
        if (m_hwnd) DestroyWindow(m_hwnd);  // the next program started reads the whole screen again
    }
    BottomTaskbar(const BottomTaskbar&) = delete;
    BottomTaskbar& operator=(const BottomTaskbar&) = delete;

    bool Shown() const { return m_hwnd && IsWindowVisible(m_hwnd); }
    int Top() const { return m_top; }

private:
    static constexpr char kClass[] = "Shell_TrayWnd";
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_COPYDATA) return TRUE;  // a tray icon's request
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    HWND m_hwnd = nullptr;
    int m_top = 0;
};

// The screen's scale for the programs started while it lives (Wine reads it at a program's
// start, the same for every monitor); the one before comes back at the end.
class ScreenScale {
public:
    explicit ScreenScale(DWORD dpi) {
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_key,
                            nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        DWORD size = sizeof m_before;
        m_hadBefore = RegQueryValueExA(m_key, kValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&m_before), &size) ==
                      ERROR_SUCCESS;
        m_set = RegSetValueExA(m_key, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
                ERROR_SUCCESS;
    }
    ~ScreenScale() {
        if (!m_key) return;
        if (m_hadBefore)
            RegSetValueExA(m_key, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_before), sizeof m_before);
        else
            RegDeleteValueA(m_key, kValue);
        RegCloseKey(m_key);
    }
    ScreenScale(const ScreenScale&) = delete;
    ScreenScale& operator=(const ScreenScale&) = delete;

    bool Set() const { return m_set; }

private:
    static constexpr char kKey[] = "Control Panel\\Desktop";
    static constexpr char kValue[] = "LogPixels";
    HKEY m_key = nullptr;
    DWORD m_before = 0;
    bool m_hadBefore = false;
    bool m_set = false;
};

// A window of a program that is slow to repaint, in a thread of its own: painted in one colour,
// it stops taking its messages once asked to while the count covers it, and takes them again
// only a while after the count has gone. Until then the screen keeps what the count left there.
class LateRepaintingWindow {
public:
    LateRepaintingWindow(const RECT& rc, COLORREF colour) : m_rc(rc), m_colour(colour) {
        m_thread = CreateThread(nullptr, 0, ThreadStart, this, 0, nullptr);
        while (m_thread && !m_made) Sleep(1);
    }
    ~LateRepaintingWindow() {
        m_quit = true;
        if (!m_thread) return;
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    LateRepaintingWindow(const LateRepaintingWindow&) = delete;
    LateRepaintingWindow& operator=(const LateRepaintingWindow&) = delete;

    bool Shown() const {
        return m_hwnd && ScreenPixel(m_rc.left + 4, m_rc.top + 4) == m_colour &&
               ScreenPixel(m_rc.right - 5, m_rc.bottom - 5) == m_colour;
    }
    // From the count's end the window's program is busy for ms.
    void BusyAfterTheCount(DWORD ms) {
        m_busyMs = ms;
        m_hold = true;
    }
    COLORREF Colour() const { return m_colour; }

private:
    static constexpr char kClass[] = "TessaryTestLateWindow";
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            const auto colour = static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
            HBRUSH brush = CreateSolidBrush(colour);
            FillRect(hdc, &ps.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &ps);
            return 0;
        }
        if (msg == WM_ERASEBKGND) return 1;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    static DWORD WINAPI ThreadStart(void* self) {
        static_cast<LateRepaintingWindow*>(self)->Run();
        return 0;
    }
    void Run() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
        m_hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, "Late", WS_POPUP, m_rc.left, m_rc.top,
                                 m_rc.right - m_rc.left, m_rc.bottom - m_rc.top, nullptr, nullptr, wc.hInstance,
                                 nullptr);
        SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(m_colour));
        ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(m_hwnd);
        m_made = true;
        while (!m_quit) {
            if (m_hold.exchange(false)) {
                // Busy: no message, no repaint; the end of the count is read without them.
                while (!m_quit && FindWindowA("TessaryCountdown", nullptr)) Sleep(5);
                Sleep(m_busyMs);
            }
            PumpMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        DestroyWindow(m_hwnd);
        UnregisterClassA(kClass, wc.hInstance);
    }

    const RECT m_rc;
    const COLORREF m_colour;
    HWND m_hwnd = nullptr;
    HANDLE m_thread = nullptr;
    std::atomic<bool> m_made{false}, m_hold{false}, m_quit{false};
    std::atomic<DWORD> m_busyMs{0};
};

// The bottom of the work area of the monitor that holds pt, as this program sees it now.
LONG WorkAreaBottomAt(POINT pt) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    return GetMonitorInfoA(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &info) ? info.rcWork.bottom : -1;
}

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

// Behind the count, a program that repaints a second after the count has gone (well before a
// slow machine's limit, well after the picture would be taken if nothing waited): the picture
// shows that program's window where the count stood, none of the count.
TEST_F(CaptureOptionsE2e, APictureAfterTheCountWaitsForWhatTheCountCoveredToBeRepainted) {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    auto late = std::make_unique<LateRepaintingWindow>(RECT{cx - 300, cy - 200, cx, cy}, RGB(200, 0, 200));
    const COLORREF lateColour = late->Colour();
    ASSERT_TRUE(WaitFor([&] { return late->Shown(); }, 5000)) << "the window behind the corner is up";
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(ChooseDelay('3'));
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    HWND count = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (count = CountWindow()) != nullptr; }, 3000)) << "the count is shown";
    RECT countRect{};
    GetWindowRect(count, &countRect);
    late->BusyAfterTheCount(1000);
    ASSERT_TRUE(WaitFor([] { return CountWindow() == nullptr; }, 10000)) << "the count goes";
    ASSERT_TRUE(app_.Restored()) << "the picture is taken";
    late.reset();  // the rest is the quick save's, as in the other tests

    Picture picture;
    ASSERT_NO_FATAL_FAILURE(QuickSavedPicture(&picture));
    ASSERT_EQ(cx, picture.w);
    int notTheWindow = 0;
    for (int y = countRect.top; y < countRect.bottom; ++y)
        for (int x = countRect.left; x < countRect.right; ++x)
            if (picture.At(x, y) != lateColour) ++notTheWindow;
    EXPECT_EQ(0, notTheWindow) << "pixels where the count stood that are not the window behind it";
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

// A taskbar along the bottom: the count stands above it, in the corner of what is left, not
// over the taskbar and its clock.
TEST_F(CaptureOptionsE2e, TheCountStandsAboveTheTaskbar) {
    BottomTaskbar taskbar(60);  // before Tessary starts, as a taskbar is
    ASSERT_TRUE(taskbar.Shown());
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    const POINT pointer{500, 300};
    ASSERT_TRUE(PointerTo(pointer.x, pointer.y));
    ASSERT_TRUE(WaitFor([&] { return WorkAreaBottomAt(pointer) == taskbar.Top(); }, 5000))
        << "the desk's work area ends at the taskbar (it ends at " << WorkAreaBottomAt(pointer) << ")";
    ASSERT_NO_FATAL_FAILURE(ChooseDelay('3'));
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    HWND count = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (count = CountWindow()) != nullptr; }, 3000)) << "the count is shown";
    RECT rc{};
    GetWindowRect(count, &rc);
    EXPECT_LE(rc.bottom, taskbar.Top()) << "the count is clear of the taskbar";
    EXPECT_TRUE(CountInCornerOfWorkAreaAt(count, pointer));
    Tap(VK_ESCAPE);
    ASSERT_TRUE(WaitFor([] { return CountWindow() == nullptr; }, 3000));
}

// At 150 % the count is half as large again, and so is its distance from the corner.
TEST_F(CaptureOptionsE2e, TheCountIsScaledAsTheScreenIs) {
    const ScreenScale scale(144);
    ASSERT_TRUE(scale.Set());
    ASSERT_TRUE(app_.Start());  // Tessary at 150 %, this program still at 100 %
    const POINT pointer{500, 300};
    ASSERT_TRUE(PointerTo(pointer.x, pointer.y));
    ASSERT_NO_FATAL_FAILURE(ChooseDelay('3'));
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    HWND count = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (count = CountWindow()) != nullptr; }, 3000)) << "the count is shown";
    EXPECT_TRUE(CountInCornerOfWorkAreaAt(count, pointer, 144)) << "180 x 72, 24 from the edges";
    Tap(VK_ESCAPE);
    ASSERT_TRUE(WaitFor([] { return CountWindow() == nullptr; }, 3000));
}

}  // namespace
