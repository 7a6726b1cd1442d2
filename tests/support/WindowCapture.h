// Capture Window as a user does it: the button, the mouse over the window until Tessary frames
// it, a click; the preview then shows the window's picture.
#pragma once

#include "tests/support/TessaryDriver.h"
#include "tests/support/UnixCommand.h"

#include <gtest/gtest.h>

namespace tessary_e2e {

const int kCaptureWindowId = IDC_CAPTURE_WINDOW;

// Under Wine the X server maps a window that has just appeared and tells its program so, and
// Tessary takes that news in only when it next waits for messages; taken in after the click on
// Capture Window, it restores the window that the command has just minimised. So before the
// click: Tessary waits once (its requests reach the X server), an X round trip of another
// client (the server has handled them), and Tessary waits twice more (it has read the answers).
inline void CatchUpWithTheXServer(const TessaryProcess& app) {
    auto roundTrip = [&] {
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(app.Hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
    };
    roundTrip();
    RunUnixScript("xdpyinfo >/dev/null");
    roundTrip();
    roundTrip();
}

// Captures target (a window of ours whose pixel at inside, relative to its top-left corner, is
// not blue, the colour of the tracking frame) and waits until the preview's pixel at
// previewProbe of the picture is probeColour.
inline void CaptureWindowByClicks(const TessaryProcess& app, HWND target, POINT inside, POINT previewProbe,
                                  COLORREF probeColour, int imageWidth, int imageHeight) {
    ASSERT_TRUE(app.Foreground());
    CatchUpWithTheXServer(app);
    ClickCentre(GetDlgItem(app.Hwnd(), kCaptureWindowId));
    ASSERT_TRUE(WaitFor([&] { return IsIconic(app.Hwnd()) != FALSE; })) << "Capture Window hides the main window";
    RECT rc;
    GetWindowRect(target, &rc);
    const int x = rc.left + inside.x, y = rc.top + inside.y;
    // Tracking frames the window under the cursor in blue, just inside its left edge.
    int step = 0;
    ASSERT_TRUE(WaitFor([&] {
        SendMouse(0, x + (++step % 2), y);  // the user's hand is never quite still
        return ScreenPixel(rc.left + 2, y) == RGB(0, 0, 255);
    }, 10000)) << "the window is framed";
    Click(x, y);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(app.Hwnd()) && !IsIconic(app.Hwnd()); }, 15000));
    ASSERT_TRUE(WaitFor([&] {
        RECT pane = app.PaneRect();
        POINT offset = app.PreviewOffset(imageWidth, imageHeight);
        return ScreenPixel(pane.left + offset.x + previewProbe.x, pane.top + offset.y + previewProbe.y) == probeColour;
    }, 15000)) << "the preview shows the capture";
}

}  // namespace tessary_e2e
