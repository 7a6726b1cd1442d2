// The mouse and keyboard as the X server gives them, under Wine: `xdotool` on our Xvfb display.
// A position given through SendInput from the test's process moves Wine's idea of the cursor
// but not always the X pointer, and a window that appears or moves under the X pointer then
// reports a move to the old X position (the centre of a fresh screen, or the last place the
// pointer really was): a program that reads GetCursorPos, or a button between its press and
// release, can see the cursor jump back. Through the X server every program sees one pointer.
// Off Wine (no xdotool) the same calls fall back to SendInput.
#pragma once

#include "tests/support/UnixCommand.h"
#include "tests/support/WinInput.h"
#include "tests/support/WinWait.h"

#include <cstdio>
#include <string>

namespace tessary_e2e {

namespace detail {

inline bool HaveXdotool() {
    static const bool have = !UnixPathOf(ProgramFolder()).empty() &&
                             GetFileAttributesA("Z:\\usr\\bin\\xdotool") != INVALID_FILE_ATTRIBUTES;
    return have;
}

}  // namespace detail

// Runs `xdotool ARGS` and waits until it has finished.
inline bool Xdotool(const std::string& args) {
    return detail::HaveXdotool() && RunUnixScript("/usr/bin/xdotool " + args, 10000) == 0;
}

namespace detail {
// A request of our own that the X server answers: it has handled every request that reached it
// before. Nothing to wait for off Wine.
inline void XRoundTrip() {
    if (HaveXdotool()) Xdotool("getmouselocation >/dev/null");
}
}  // namespace detail

inline bool CursorAt(int x, int y) {
    POINT p;
    return GetCursorPos(&p) && p.x == x && p.y == y;
}

// Puts the pointer at (x, y) for every program: true once this process reads it there too.
inline bool PointerTo(int x, int y) {
    if (!detail::HaveXdotool()) {
        SendMouse(0, x, y);
        return WaitFor([&] { return CursorAt(x, y); }, 5000);
    }
    // X coordinates start at the virtual screen's top-left corner, which a monitor left of or
    // above the primary puts at negative Windows coordinates.
    const int xx = x - GetSystemMetrics(SM_XVIRTUALSCREEN), xy = y - GetSystemMetrics(SM_YVIRTUALSCREEN);
    return Xdotool("mousemove " + std::to_string(xx) + " " + std::to_string(xy)) &&
           WaitFor([&] { return CursorAt(x, y); }, 5000);
}

// A left click where the pointer is put first.
inline bool PointerClick(int x, int y) {
    if (!PointerTo(x, y)) return false;
    if (!detail::HaveXdotool()) {
        SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
        SendMouse(MOUSEEVENTF_LEFTUP, x, y);
        return true;
    }
    return Xdotool("click 1");
}

inline bool PointerClickCentre(HWND hwnd) {
    RECT rc;
    if (!GetWindowRect(hwnd, &rc)) return false;
    return PointerClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

}  // namespace tessary_e2e
