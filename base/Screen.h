// The desk the program works on (every monitor, as the platform reports it at the moment of
// asking: monitors come and go while the program runs), and repainting every window on it, as
// several commands must after they change the colours or the picture that the screen shows.
#pragma once

#include "base/wintypes.h"

#include <vector>

// The desktop: the virtual screen around every monitor. Its origin is negative where a monitor
// lies left of or above the primary; with one monitor it is the primary screen.
RECT DesktopRect();

// The rectangle of the monitor that holds the most of hwnd (the nearest one when none does);
// the primary screen when there is no window.
RECT MonitorRectOf(HWND hwnd);

// The rectangle of the monitor under the mouse pointer (the primary screen when it cannot be read).
RECT MonitorRectAtPointer();

// Every monitor's rectangle, in the platform's order.
std::vector<RECT> MonitorRects();

// Invalidates the desktop and every window on it, child windows included. (InvalidateRect with
// no window reaches only the top-level windows under Wine, which leaves the controls of other
// programs blank.)
void InvalidateScreen();
