// focus_target.exe, a second program of ours, as the end-to-end tests use it: a plain window in
// a process of its own that counts the keys and clicks that reach it.
#pragma once

#include "tests/e2e/helpers/focus_target_protocol.h"
#include "tests/support/WinInput.h"
#include "tests/support/WinWait.h"
#include "tests/support/XInput.h"

#include <initializer_list>
#include <string>

namespace tessary_e2e {

class FocusTarget {
public:
    ~FocusTarget() { Stop(); }

    // Starts the program and puts its window at x, y with the given size.
    bool Start(int x, int y, int width, int height) {
        const std::string exe = ProgramFolder() + "\\focus_target.exe";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        if (!CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi))
            return false;
        if (!WaitFor([&] { return (m_hwnd = FindOwn()) != nullptr; })) return false;
        SetWindowPos(m_hwnd, nullptr, x, y, width, height, SWP_NOZORDER);
        return TakeFocus();
    }

    // Makes it the foreground window with the keyboard focus.
    // Under Wine the X server hears of the new focus after the call, and keys typed before the
    // program has heard back go to the window that had it. So: two answers from the program (it
    // has waited for messages, and its requests have gone out), an X round trip of our own (the
    // server has done them), two answers more (the program has read the news).
    bool TakeFocus() const {
        if (!WaitFor([&] { return SendMessageA(m_hwnd, focus_target::kTakeFocus, 0, 0) != 0; })) return false;
        MouseButtons(), MouseButtons();
        detail::XRoundTrip();
        MouseButtons(), MouseButtons();
        return true;
    }

    LRESULT Ask(UINT question, WPARAM wParam = 0) const { return SendMessageA(m_hwnd, question, wParam, 0); }
    LRESULT MouseButtons() const { return Ask(focus_target::kAskMouse); }
    LRESULT KeyUps(WORD vk) const { return Ask(focus_target::kAskKeyUps, vk); }
    LRESULT KeyDowns(WORD vk) const { return Ask(focus_target::kAskKeyDowns, vk); }

    // One key pressed and released; returns once this program has had the release (which its
    // copy of Keytrap has handed to any key dialog before).
    bool Tap(WORD vk) const {
        const LRESULT before = KeyUps(vk);
        SendKey(vk, false);
        SendKey(vk, true);
        return WaitFor([&] { return KeyUps(vk) > before; });
    }

    // Keys pressed in order and released in reverse, as a combination is; returns once the
    // first key's release has reached this program.
    bool Press(std::initializer_list<WORD> keys) const {
        const WORD first = *keys.begin();
        const LRESULT before = KeyUps(first);
        for (WORD k : keys) SendKey(k, false);
        for (auto it = keys.end(); it != keys.begin();) SendKey(*--it, true);
        return WaitFor([&] { return KeyUps(first) > before; });
    }

    HWND Hwnd() const { return m_hwnd; }
    RECT Rect() const {
        RECT rc{};
        GetWindowRect(m_hwnd, &rc);
        return rc;
    }
    // A point inside its client area, away from the caption and the edges.
    POINT Inside() const {
        RECT rc = Rect();
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 + 10};
    }

    void Stop() {
        if (!m_pi.hProcess) return;
        if (m_hwnd) PostMessageA(m_hwnd, focus_target::kQuit, 0, 0);
        if (WaitForSingleObject(m_pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(m_pi.hProcess, 1);
        CloseHandle(m_pi.hProcess);
        CloseHandle(m_pi.hThread);
        m_pi = PROCESS_INFORMATION{};
        m_hwnd = nullptr;
    }

private:
    HWND FindOwn() const {
        HWND hwnd = nullptr;
        while ((hwnd = FindWindowExA(nullptr, hwnd, focus_target::kClassName, focus_target::kCaption)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == m_pi.dwProcessId) return hwnd;
        }
        return nullptr;
    }

    PROCESS_INFORMATION m_pi{};
    HWND m_hwnd = nullptr;
};

}  // namespace tessary_e2e
