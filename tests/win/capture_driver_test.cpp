// The capture driver on a window of the test's own, with a host that records what the driver
// asks of the main window: a screen capture that interrupts a window or area capture ends it
// cleanly, and the interrupted command works again afterwards.
#include "capture/CaptureDriver.h"
#include "capture/CaptureState.h"
#include "tests/support/WinWait.h"
#include "tests/win/image_fixture.h"
#include "tests/win/test_host.h"

#include <gtest/gtest.h>

namespace {

using imagetest::ImageWorld;

class RecordingHost final : public hosttest::TestHost {};

class CaptureDriverInterrupted : public ImageWorld {
protected:
    void SetUp() override {
        ImageWorld::SetUp();
        g_cxScreen = GetSystemMetrics(SM_CXSCREEN);
        g_cyScreen = GetSystemMetrics(SM_CYSCREEN);
        m_hwnd = CreateWindowA("STATIC", "main", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_hwnd);
        // The driver's timers arrive at the window as WM_TIMER; the test hands them over.
        s_driver = &m_driver;
        m_previousProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TimerProc)));
        m_host.hwnd = m_hwnd;
        m_driver.Attach(&m_host);
    }
    void TearDown() override {
        m_driver.Detach();
        DestroyWindow(m_hwnd);
        s_driver = nullptr;
        g_bAreaMode = g_bWindowCapture = g_bFullScreen = false;
        g_rcCapture = RECT{};
        ImageWorld::TearDown();
    }

    static LRESULT CALLBACK TimerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_TIMER && s_driver) {
            s_driver->OnTimer(static_cast<UINT>(wParam), CaptureRequest{});
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    // The screen capture is taken and nothing of the interrupted capture is left.
    void ExpectScreenCapturedAndIdle() {
        ASSERT_TRUE(WaitFor([&] { return m_host.images == 1; }, 10000)) << "the screen capture is taken";
        EXPECT_EQ(g_cxScreen, g_lpDib->bmiHeader.biWidth);
        EXPECT_FALSE(m_host.mouseHook) << "mouse hook off";
        EXPECT_NE(m_hwnd, GetCapture()) << "mouse capture released";
        EXPECT_FALSE(g_bWindowCapture);
        EXPECT_FALSE(g_bAreaMode);
        EXPECT_EQ(0, m_driver.Clicks());
        EXPECT_FALSE(m_driver.CapturePending());
        // No timer of the interrupted capture is left to fire: nothing more is taken.
        EXPECT_FALSE(WaitFor([&] { return m_host.images > 1; }, 1500));
    }

    static inline CCaptureDriver* s_driver = nullptr;
    HWND m_hwnd = nullptr;
    WNDPROC m_previousProc = nullptr;
    RecordingHost m_host;
    CCaptureDriver m_driver;
};

TEST_F(CaptureDriverInterrupted, WindowCaptureEndsAndCaptureWindowWorksAgain) {
    m_driver.OnCaptureWindow();
    ASSERT_TRUE(m_host.mouseHook);
    ASSERT_EQ(m_hwnd, GetCapture());
    ASSERT_TRUE(WaitFor([] { return g_bWindowCapture; }, 5000));
    WaitFor([] { return false; }, 500);  // tracking runs a few ticks

    m_driver.OnCaptureScreen();
    ExpectScreenCapturedAndIdle();

    m_host.lastShow = -1;
    m_driver.OnCaptureWindow();
    EXPECT_TRUE(m_host.mouseHook) << "Capture Window starts again";
    EXPECT_EQ(SW_SHOWMINIMIZED, m_host.lastShow);
    EXPECT_EQ(m_hwnd, GetCapture());
    m_driver.CancelPending();
}

TEST_F(CaptureDriverInterrupted, AreaSelectionEndsWithItsBandAndSelectAreaWorksAgain) {
    m_driver.OnSelectArea();
    ASSERT_TRUE(m_host.mouseHook);
    m_driver.OnLButtonDown();  // the first corner: the band follows the cursor
    m_driver.OnLButtonUp();
    ASSERT_EQ(1, m_driver.Clicks());
    WaitFor([] { return false; }, 300);

    m_driver.OnCaptureScreen();
    ExpectScreenCapturedAndIdle();

    m_driver.OnSelectArea();
    EXPECT_TRUE(m_host.mouseHook);
    EXPECT_TRUE(g_bAreaMode);
    m_driver.OnLButtonDown();
    m_driver.OnLButtonUp();
    EXPECT_EQ(1, m_driver.Clicks()) << "a new first corner, not the old selection's second";
    m_driver.OnLButtonDown();
    m_driver.OnLButtonUp();
    EXPECT_FALSE(m_host.mouseHook) << "two clicks end the new selection";
    EXPECT_TRUE(WaitFor([&] { return m_host.images == 2; }, 10000)) << "and its capture is taken";
}

// What the main window hands the driver decides the capture's depth and size: the driver asks
// nobody.
using CaptureDriverRequest = CaptureDriverInterrupted;

TEST_F(CaptureDriverRequest, TheRequestHandedInGivesTheCaptureItsDepthAndStretchedSize) {
    struct Case {
        const char* what;
        CaptureRequest request;
        bool fromCaptureCommand;
        LONG width, height;
        WORD bits;  // 0: the display's (16 and above taken as 24)
    };
    const Case cases[] = {
        {"plain", {}, false, 64, 48, 0},
        {"8-bit mode", {true, false, false, 0, 0}, false, 64, 48, 8},
        {"a stretched edit image, repeated", {false, true, true, 30, 20}, false, 30, 20, 0},
        {"a stretched edit image, from a capture command", {false, true, false, 30, 20}, true, 64, 48, 0},
    };
    const int displayBits = GetDeviceCaps(g_hdcScreen, BITSPIXEL) * GetDeviceCaps(g_hdcScreen, PLANES);
    const WORD shownBits = static_cast<WORD>(displayBits >= 16 ? 24 : displayBits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_rcCapture = RECT{0, 0, 64, 48};
        g_cxCaptureLimit = 64;
        g_cyCaptureLimit = 48;
        g_bFullScreen = false;
        g_bFromCaptureCommand = c.fromCaptureCommand;
        ASSERT_TRUE(m_driver.TakeCapture(c.request));
        ASSERT_NE(nullptr, g_lpDib);
        EXPECT_EQ(c.width, g_lpDib->bmiHeader.biWidth);
        EXPECT_EQ(c.height, g_lpDib->bmiHeader.biHeight);
        EXPECT_EQ(c.bits ? c.bits : shownBits, g_lpDib->bmiHeader.biBitCount);
    }
    EXPECT_EQ(0, m_host.fatal);
}

// The command line's capture is a picture of its own: at 24 bits whatever depth or stretched
// size the request names, handed to the host, and the current image, the capture bitmap, the
// windows and the rectangle that the user's Enter repeats are left as they were.
TEST_F(CaptureDriverRequest, AnOwnPictureLeavesTheCurrentImageAndTheUsersRectangle) {
    g_rcCapture = RECT{0, 0, 64, 48};
    g_cxCaptureLimit = 64;
    g_cyCaptureLimit = 48;
    g_bFullScreen = false;
    ASSERT_TRUE(m_driver.TakeCapture(CaptureRequest{}));
    ASSERT_EQ(1, m_host.images);
    const BITMAPINFO* userImage = g_lpDib;
    const HBITMAP userBitmap = g_hdcCapture.Bitmap();
    const WORD userBits = g_lpDib->bmiHeader.biBitCount;
    m_host.lastShow = -1;

    m_driver.BeginOwnPicture();
    const CaptureRequest requests[] = {{}, {true, false, false, 0, 0}, {false, true, true, 30, 20}};
    for (const CaptureRequest& request : requests) {
        g_rcCapture = RECT{8, 4, 40, 28};
        g_cxCaptureLimit = 40;
        g_cyCaptureLimit = 28;
        ASSERT_TRUE(m_driver.TakeCapture(request));
        ASSERT_TRUE(m_host.ownPicture);
        const auto* own = static_cast<const BITMAPINFOHEADER*>(DibLock(m_host.ownPicture.Get()));
        EXPECT_EQ(32, own->biWidth);
        EXPECT_EQ(24, own->biHeight);
        EXPECT_EQ(24, own->biBitCount);
        DibUnlock(m_host.ownPicture.Get());
        m_host.ownPicture.Reset();
    }
    EXPECT_EQ(3, m_host.ownPictures);
    EXPECT_EQ(1, m_host.images) << "no new current image";
    EXPECT_EQ(userImage, g_lpDib);
    EXPECT_EQ(userBits, g_lpDib->bmiHeader.biBitCount);
    EXPECT_EQ(userBitmap, g_hdcCapture.Bitmap());
    EXPECT_EQ(-1, m_host.lastShow) << "the windows are the job's to put back";

    m_driver.EndOwnPicture();
    const RECT users = {0, 0, 64, 48};
    EXPECT_TRUE(EqualRect(&g_rcCapture, &users));
    EXPECT_EQ(64, g_cxCaptureLimit);
    EXPECT_EQ(48, g_cyCaptureLimit);
    ASSERT_TRUE(m_driver.TakeCapture(CaptureRequest{}));
    EXPECT_EQ(2, m_host.images) << "after it, captures are the user's again";
    EXPECT_EQ(0, m_host.fatal);
}

}  // namespace

// A capture command whose picture waits on its timer alone (Capture Screen's short wait, the
// repeat of the last rectangle) still counts as under way until the picture is taken: a
// request taken in that wait would have its own picture take the user's place.
TEST_F(CaptureDriverRequest, ACaptureWaitingOnItsTimerIsDueUntilItsPictureIsTaken) {
    EXPECT_FALSE(m_driver.PictureDue());
    m_driver.OnCaptureScreen();
    EXPECT_FALSE(m_driver.CapturePending()) << "nothing waits for clicks";
    EXPECT_TRUE(m_driver.PictureDue()) << "Capture Screen's picture is due";
    ASSERT_TRUE(WaitFor([&] { return m_host.images == 1; }, 10000));
    EXPECT_FALSE(m_driver.PictureDue());

    g_rcCapture = RECT{0, 0, 64, 48};
    g_cxCaptureLimit = 64;
    g_cyCaptureLimit = 48;
    ASSERT_TRUE(m_driver.RepeatCapture());
    EXPECT_TRUE(m_driver.PictureDue()) << "the repeat's picture is due";
    ASSERT_TRUE(WaitFor([&] { return m_host.images == 2; }, 10000));
    EXPECT_FALSE(m_driver.PictureDue());
}

// A job called off (Escape) while its capture waits on its timer: the capture ends with the job
// and is never taken afterwards as the user's picture (a new current image, the windows shown).
TEST_F(CaptureDriverRequest, AnOwnPictureEndedBeforeItsTimerLeavesNothingToBeTaken) {
    g_rcCapture = RECT{0, 0, 64, 48};
    g_cxCaptureLimit = 64;
    g_cyCaptureLimit = 48;
    ASSERT_TRUE(m_driver.TakeCapture(CaptureRequest{}));
    ASSERT_EQ(1, m_host.images);
    const BITMAPINFO* userImage = g_lpDib;
    const struct {
        const char* what;
        void (*start)(CCaptureDriver&);
    } starts[] = {
        {"Capture Screen", [](CCaptureDriver& d) { d.OnCaptureScreen(); }},
        {"the window in front's rectangle", [](CCaptureDriver& d) { ASSERT_TRUE(d.RepeatCapture()); }},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.what);
        m_driver.BeginOwnPicture();
        s.start(m_driver);
        ASSERT_TRUE(m_driver.PictureDue());
        m_driver.EndOwnPicture();
        EXPECT_FALSE(m_driver.PictureDue());
        m_host.lastShow = -1;
        EXPECT_FALSE(WaitFor([&] { return m_host.images > 1 || m_host.ownPictures > 0; }, 1500))
            << "nothing is taken after the job";
        EXPECT_EQ(userImage, g_lpDib);
        EXPECT_EQ(-1, m_host.lastShow) << "no window is shown for it";
    }
    m_driver.OnCaptureScreen();
    EXPECT_TRUE(WaitFor([&] { return m_host.images == 2; }, 10000)) << "the user's Capture Screen works after it";
    EXPECT_EQ(0, m_host.fatal);
}
