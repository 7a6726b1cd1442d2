// A robot for the end-to-end tests: starts Tessary.exe, finds its windows by class and caption
// and drives it as a user does (keys and mouse through SendInput, the common file dialog, the
// message boxes), and reads what a user sees (screen pixels, box texts).
#pragma once

#include <string>
#include <vector>

#include "tests/support/WinWait.h"

#include <gtest/gtest.h>

namespace tessary_e2e {

const int kPreviewId = 1020, kVScrollId = 1037, kHScrollId = 1038;
const int kSaveFileButton = 1023, kOpenButton = 1029, kCaptureWindowButton = 1021;

// ---- Input ----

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

// Types text into the focused window, one character at a time, as the keyboard's characters.
inline void TypeText(const std::string& text) {
    for (char c : text) {
        INPUT input[2] = {};
        for (INPUT& i : input) {
            i.type = INPUT_KEYBOARD;
            i.ki.wScan = static_cast<WORD>(static_cast<unsigned char>(c));
            i.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
    }
}

inline void SendMouse(DWORD flags, int x, int y) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((x * 65535LL) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>((y * 65535LL) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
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

// The text of a message box (its static text control).
inline std::string BoxText(HWND box) {
    char text[1024] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

// ---- Files ----

// Removes a folder with everything in it.
inline void DeleteTree(const std::string& folder) {
    std::string base = folder;
    if (!base.empty() && base.back() == '\\') base.pop_back();
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((base + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DeleteTree(base + "\\" + name);
            else DeleteFileA((base + "\\" + name).c_str());
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    RemoveDirectoryA(base.c_str());
}

// ---- Tessary itself ----

class TessaryProcess {
public:
    ~TessaryProcess() { Stop(); }

    bool Start() {
        std::string exe = ProgramFolder() + "\\Tessary.exe";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        if (!CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, ProgramFolder().c_str(), &si,
                            &m_pi))
            return false;
        return WaitFor([&] { return (m_hwnd = FindOwn("#32770", "Tessary")) != nullptr && IsWindowVisible(m_hwnd); },
                       30000);
    }

    // A top-level window of this process (caption null: any).
    HWND FindOwn(const char* cls, const char* caption) const {
        HWND hwnd = nullptr;
        while ((hwnd = FindWindowExA(nullptr, hwnd, cls, caption)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == m_pi.dwProcessId && IsWindowVisible(hwnd)) return hwnd;
        }
        return nullptr;
    }

    HWND WaitOwn(const char* cls, const char* caption, DWORD timeoutMs = 10000) const {
        HWND found = nullptr;
        WaitFor([&] { return (found = FindOwn(cls, caption)) != nullptr; }, timeoutMs);
        return found;
    }

    bool Exited(DWORD timeoutMs) const {
        return WaitFor([&] { return WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs);
    }

    // Quits as a user would, answering the save prompt with Cancel; the process must end.
    void Stop() {
        if (!m_pi.hProcess) return;
        if (WaitForSingleObject(m_pi.hProcess, 0) != WAIT_OBJECT_0) {
            PostMessageA(m_hwnd, WM_COMMAND, IDCANCEL, 0);
            bool ended = WaitFor([&] {
                HWND prompt = FindOwn("#32770", "Save?");
                if (prompt) PostMessageA(prompt, WM_COMMAND, IDCANCEL, 0);
                return WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0;
            }, 15000);
            if (!ended) {
                ADD_FAILURE() << "Tessary did not quit";
                TerminateProcess(m_pi.hProcess, 1);
                WaitForSingleObject(m_pi.hProcess, 5000);
            }
        }
        CloseHandle(m_pi.hProcess);
        CloseHandle(m_pi.hThread);
        m_pi = PROCESS_INFORMATION{};
    }

    bool Foreground(HWND hwnd = nullptr) const {
        if (!hwnd) hwnd = m_hwnd;
        return WaitFor([&] {
            if (IsIconic(hwnd)) ShowWindowAsync(hwnd, SW_RESTORE);
            SetForegroundWindow(hwnd);
            return GetForegroundWindow() == hwnd;
        }, 5000);
    }

    bool Restored() const {
        return WaitFor([&] { return IsWindowVisible(m_hwnd) && !IsIconic(m_hwnd); }, 15000);
    }

    RECT PaneRect() const {
        RECT rc;
        GetWindowRect(GetDlgItem(m_hwnd, kPreviewId), &rc);
        return rc;
    }

    // The window that has the keyboard focus in the program's user-interface thread.
    HWND FocusWindow() const {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(m_hwnd, nullptr), &info)) return nullptr;
        return info.hwndFocus;
    }

    HWND Hwnd() const { return m_hwnd; }
    HANDLE Process() const { return m_pi.hProcess; }

private:
    PROCESS_INFORMATION m_pi{};
    HWND m_hwnd = nullptr;
};

}  // namespace tessary_e2e
