// How the end-to-end tests find focus_target.exe and what they may ask it (SendMessage; the
// answer is the result).
#pragma once

#include <windows.h>

namespace focus_target {

constexpr char kClassName[] = "TessaryFocusTarget";
constexpr char kCaption[] = "Focus Target";

constexpr UINT kAskKeyDowns = WM_APP + 1;  // wParam: virtual key; key-down messages seen for it
constexpr UINT kAskKeyUps = WM_APP + 2;    // wParam: virtual key; key-up messages seen for it
constexpr UINT kAskMouse = WM_APP + 3;     // mouse button messages seen
constexpr UINT kAskMoves = WM_APP + 4;     // mouse moves seen
constexpr UINT kQuit = WM_APP + 5;
constexpr UINT kTakeFocus = WM_APP + 6;    // answers whether it is the foreground window now

}  // namespace focus_target
