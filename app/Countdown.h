// The countdown of a delayed capture where the user sees it without it entering the picture: a
// small topmost window in the bottom-right corner of the work area of the pointer's monitor,
// scaled for that monitor, that never takes the focus (an open menu stays open), shown during
// the count and destroyed before the capture begins.
#pragma once

#include "base/wintypes.h"
#include "framework/GdiOwners.h"

class CCountdownWindow {
public:
    CCountdownWindow() = default;
    ~CCountdownWindow() { Hide(); }
    CCountdownWindow(const CCountdownWindow&) = delete;
    CCountdownWindow& operator=(const CCountdownWindow&) = delete;

    // Shows the seconds left (made on the first call).
    void Show(int nSecondsLeft);
    // Destroys the window and returns once the screen no longer shows it (within a bound).
    void Hide();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_hWnd = nullptr;
    CGdiOwner<HFONT> m_font;  // the text's, at the scale of the window's monitor
};

// The count window's class, by which tests find it.
extern const char kCountdownClassName[];
