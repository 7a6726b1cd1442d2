// The captures as a user makes them, for the end-to-end tests: clicks on Tessary's buttons, the
// steps of Capture Window and Select Area, and what the preview then shows.
//
// The pointer is put in place through the X server (see XInput.h) and the buttons are pressed
// there through SendInput, so that Tessary, the window under the pointer and the X server all
// agree where the pointer is. Tessary reads the cursor when it handles a click that the mouse
// hook has posted to it; Settle() makes sure it has before the hand moves on.
#pragma once

#include "tests/support/TessaryDriver.h"
#include "tests/support/XInput.h"


namespace tessary_e2e {

const COLORREF kFrameBlue = RGB(0, 0, 255);  // window tracking's frame

// ---- Settling ----

// Tessary has handled every click that the mouse hook has posted to it so far. The hook posts
// from the thread that takes the click, which may be this one (the pattern is our window), so
// this thread's input is taken first. A message sent to a window is handled at the next call
// for messages of its thread, before posted ones, so a second round trip returns only after
// the thread has gone back for messages once more: after the posts that came before the first.
inline void Settle(const TessaryProcess& app) {
    PumpMessages();
    for (int i = 0; i < 2; ++i) HandledThere(app.Hwnd());
}

// Puts the pointer at (x, y) and clicks there.
inline ::testing::AssertionResult ClickAt(int x, int y) {
    if (!PointerTo(x, y)) return ::testing::AssertionFailure() << "the pointer does not reach " << x << "," << y;
    SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
    SendMouse(MOUSEEVENTF_LEFTUP, x, y);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult ClickOn(HWND hwnd) {
    RECT rc;
    if (!GetWindowRect(hwnd, &rc)) return ::testing::AssertionFailure() << "no window to click";
    return ClickAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

// A button of Tessary's main window clicked, with the window in front and what the window
// system had to say about it taken in (the window may just have appeared or come back).
inline ::testing::AssertionResult ClickButton(const TessaryProcess& app, int id) {
    if (!app.Foreground()) return ::testing::AssertionFailure() << "Tessary does not come to the front";
    app.CatchUp();
    return ClickOn(GetDlgItem(app.Hwnd(), id));
}

// ---- What the preview shows ----

// The preview shows a picture larger than its pane (a screen capture): both scroll bars.
inline bool ScrollBarsShown(const TessaryProcess& app) {
    return IsWindowVisible(GetDlgItem(app.Hwnd(), IDC_VSCROLL)) && IsWindowVisible(GetDlgItem(app.Hwnd(), IDC_HSCROLL));
}

// ---- The captures ----

// Capture Window once it runs: the window under the pointer is framed in blue while the pointer
// rests on it, and a click there takes it; the frame is gone afterwards. aim is where the pointer
// rests and onFrame a point of the frame, both on the screen; shown is the colour the screen
// shows at onFrame without the frame.
inline void PickWindowAt(const TessaryProcess& app, POINT aim, POINT onFrame, COLORREF shown) {
    ASSERT_TRUE(WaitFor([&] { return IsIconic(app.Hwnd()) != FALSE; })) << "Capture Window minimises Tessary";
    ASSERT_TRUE(PointerTo(aim.x, aim.y));
    ASSERT_TRUE(WaitFor([&] { return ScreenPixel(onFrame.x, onFrame.y) == kFrameBlue; }, 10000))
        << "the window under the pointer is framed in blue; the frame's place shows " << std::hex
        << ScreenPixel(onFrame.x, onFrame.y);
    ASSERT_TRUE(ClickAt(aim.x, aim.y));
    ASSERT_TRUE(app.Restored()) << "the click takes the window and Tessary comes back";
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(onFrame.x, onFrame.y) == shown; }))
        << "the frame is gone from the window: " << std::hex << ScreenPixel(onFrame.x, onFrame.y);
}

// Capture Window from its button on a window of ours at rc (on the screen), whatever the test
// then checks in the preview: the pointer rests at aim, relative to the window, where the
// frame's left side crosses (2, aim.y), which shows edge without the frame. One step for every
// test that captures a window of ours.
inline void CaptureWindowOn(const TessaryProcess& app, const RECT& rc, POINT aim, COLORREF edge) {
    ASSERT_TRUE(ClickButton(app, IDC_CAPTURE_WINDOW));
    ASSERT_NO_FATAL_FAILURE(
        PickWindowAt(app, POINT{rc.left + aim.x, rc.top + aim.y}, POINT{rc.left + 2, rc.top + aim.y}, edge));
}

// Select Area once it runs: a click at first sets the anchor, the band follows the pointer to
// second, a click there ends the selection and Tessary comes back. bandAt is a point on the
// band's top edge (on the screen) and inverted the colour it must show there while the band is
// up; just below the edge the screen stays as it was.
inline void SelectAreaByClicks(const TessaryProcess& app, POINT first, POINT second, POINT bandAt, COLORREF inverted) {
    ASSERT_TRUE(WaitFor([&] { return IsIconic(app.Hwnd()) != FALSE; })) << "Select Area minimises Tessary";
    const COLORREF belowEdge = ScreenPixel(bandAt.x, bandAt.y + 3);
    ASSERT_TRUE(ClickAt(first.x, first.y));
    Settle(app);  // the anchor is where the pointer is when Tessary takes the click
    ASSERT_TRUE(PointerTo(second.x, second.y));
    ASSERT_TRUE(WaitFor([&] { return ScreenPixel(bandAt.x, bandAt.y) == inverted; }, 5000))
        << "the band is drawn inverted: " << std::hex << ScreenPixel(bandAt.x, bandAt.y);
    EXPECT_EQ(belowEdge, ScreenPixel(bandAt.x, bandAt.y + 3)) << "only the one-pixel frame is inverted";
    ASSERT_TRUE(ClickAt(second.x, second.y));
    ASSERT_TRUE(app.Restored()) << "the second click ends the selection and Tessary comes back";
}

}  // namespace tessary_e2e
