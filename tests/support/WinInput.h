// Input as a user gives it, through SendInput: keys, typed text and the mouse, and the screen's
// pixels as the user sees them.
#pragma once

#include "base/wintypes.h"

#include <string>

namespace tessary_e2e {

inline void SendKey(WORD vk, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

inline void Tap(WORD vk) {
    SendKey(vk, false);
    SendKey(vk, true);
}

// UTF-8 text as the platform's UTF-16.
inline std::wstring WideOf(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int n = text.empty() ? 0
                               : MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                                     static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return wide;
}

// UTF-16 text as UTF-8.
inline std::string Utf8Of(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string narrow(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], n, nullptr, nullptr);
    narrow.pop_back();
    return narrow;
}

// Types text (UTF-8) into the focused window, one character at a time, as the keyboard's
// characters; one beyond the first 65536 as the two units of its surrogate pair.
inline void TypeText(const std::string& text) {
    for (wchar_t c : WideOf(text)) {
        INPUT input[2] = {};
        for (INPUT& i : input) {
            i.type = INPUT_KEYBOARD;
            i.ki.wScan = static_cast<WORD>(c);
            i.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
    }
}

// Every event carries its own place, so a press or release lands where it is meant to. The
// place is given on the virtual desk (every monitor; the primary screen when there is one):
// normalised to the primary alone, a point left of it came back one pixel further left.
inline void SendMouse(DWORD flags, int x, int y) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    input.mi.dx = static_cast<LONG>(((x - vx) * 65535LL) / (GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1));
    input.mi.dy = static_cast<LONG>(((y - vy) * 65535LL) / (GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &input, sizeof input);
}

inline void Click(int x, int y) {
    SendMouse(0, x, y);
    SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
    SendMouse(MOUSEEVENTF_LEFTUP, x, y);
}

inline void ClickCentre(HWND hwnd) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

inline COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

}  // namespace tessary_e2e
