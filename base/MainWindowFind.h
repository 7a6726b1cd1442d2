// Finding the running program's main window. Its class and caption ("#32770", "Tessary") are
// shared with the program's own message boxes, so a box that is up must never be taken for it:
// the main window carries a window property of its own, set while it lives.
#pragma once

#include "base/wintypes.h"

// The property the main window holds from its first message to its destruction.
constexpr char kMainWindowProperty[] = "Tessary.MainWindow";

// The main window of a running Tessary (in any process of this desktop), or null. Windows of the
// main window's class and caption without the property (message boxes) are passed over.
HWND FindTessaryMainWindow();

// Marks hwnd as the main window (true) or takes the mark away (false, before it is destroyed).
void MarkTessaryMainWindow(HWND hwnd, bool mark);
