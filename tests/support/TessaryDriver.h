// A robot for the end-to-end tests: starts Tessary.exe, finds its windows by class and caption
// and drives it as a user does (keys and mouse through SendInput, the common file dialog, the
// message boxes), and reads what a user sees (screen pixels, box texts).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/res/resource.h"
#include "base/WindowNames.h"
#include "tests/support/WinInput.h"
#include "tests/support/WinWait.h"
#include "tests/support/XInput.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <tlhelp32.h>

namespace tessary_e2e {

// The program's tray icon bears the number of its menu.
const UINT kTrayIconId = IDM_TRAY;

// ---- What a user reads ----

// A message box's text is its static control with this id.
const int kMessageBoxText = 0xFFFF;

// The text of a message box.
inline std::string BoxText(HWND box) {
    char text[1024] = "";
    GetDlgItemTextA(box, kMessageBoxText, text, sizeof text);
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

// Presses the keys in order and releases them in reverse, as a hand does a combination.
inline void PressCombination(std::initializer_list<WORD> keys) {
    for (WORD k : keys) SendKey(k, false);
    for (auto it = keys.end(); it != keys.begin();) SendKey(*--it, true);
}

// A message sent to hwnd has been handled by its thread (false after timeoutMs). The answer
// comes back as a message of ours, so the wait is ours and keeps its limit: a blocking send
// with a timeout was seen to wait on without end under Wine on an 8-bit display.
inline bool HandledThere(HWND hwnd, DWORD timeoutMs = 5000) {
    struct Answer {
        static VOID CALLBACK Came(HWND, UINT, ULONG_PTR data, LRESULT) { *reinterpret_cast<bool*>(data) = true; }
    };
    auto* done = new bool(false);  // outlives a late answer: leaked only when none comes in time
    if (!SendMessageCallbackA(hwnd, WM_NULL, 0, 0, Answer::Came, reinterpret_cast<ULONG_PTR>(done))) {
        delete done;
        return false;
    }
    if (!WaitFor([&] { return *done; }, timeoutMs)) return false;
    delete done;
    return true;
}

// ---- Processes ----

// How many processes run the program of this file name (e.g. "Tessary.exe").
inline int ProcessesNamed(const char* exeName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int n = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (lstrcmpiA(entry.szExeFile, exeName) == 0) ++n;
    CloseHandle(snapshot);
    return n;
}

// Chooses an item of the popup menu that is open by its underlined letter. The menu takes keys
// only once its loop runs, so the letter is pressed again while the menu stays open.
inline bool ChooseFromMenu(WORD key) {
    HWND menu = nullptr;
    if (!WaitFor([&] { return (menu = FindWindowA("#32768", nullptr)) != nullptr && IsWindowVisible(menu); }, 5000))
        return false;
    // The menu's owner must be the foreground window, or the menu ends without a command.
    DWORD menuPid = 0;
    GetWindowThreadProcessId(menu, &menuPid);
    WaitFor([&] {
        DWORD pid = 0;
        GetWindowThreadProcessId(GetForegroundWindow(), &pid);
        return pid == menuPid;
    }, 3000);
    WaitFor([] { return false; }, 200);  // the menu's loop starts reading keys after it shows
    for (int attempt = 0; attempt < 5; ++attempt) {
        Tap(key);
        if (WaitFor([&] { return !IsWindowVisible(menu); }, 1000)) return true;
    }
    return false;
}

// ---- Tessary itself ----

class TessaryProcess {
public:
    // The Tessary.exe beside the test programs, or another copy (exe: its full path) started
    // with these arguments.
    TessaryProcess() = default;
    explicit TessaryProcess(std::string exe, std::string arguments = "")
        : m_exe(std::move(exe)), m_arguments(std::move(arguments)) {}
    ~TessaryProcess() { Stop(); }

    bool Start() {
        if (!Launch()) return false;
        if (!WaitFor([&] {
                return (m_hwnd = FindOwn(kDialogClassName, kMainWindowCaption)) != nullptr && IsWindowVisible(m_hwnd);
            }, 30000))
            return false;
        // The main window is visible from its creation, but the dialog manager shows it once
        // more (SW_SHOWNORMAL) the first time its queue runs empty: a capture command clicked
        // before then minimises the window and has it restored at once. A user's first click
        // comes after the program has gone idle; so does ours.
        if (WaitForInputIdle(m_pi.hProcess, 30000) != 0) return false;
        CatchUp();
        return true;
    }

    // Started in the tray (/tray): the main window exists, hidden, once the program has gone
    // idle; it is then found whether shown or not.
    bool StartInTray() {
        if (!Launch()) return false;
        if (!WaitFor([&] { return (m_hwnd = FindOwnShownOrNot(kDialogClassName, kMainWindowCaption)) != nullptr; },
                     30000))
            return false;
        return WaitForInputIdle(m_pi.hProcess, 30000) == 0;
    }

    // Visible is what Tessary has asked of the window system; under Wine the X server then maps
    // the window and tells Tessary so, and Tessary takes that news in only when it next waits
    // for messages. Taken in after the user's first input, it undoes that input: the map event
    // restores a window that Capture Window has just minimised, and the pointer position it
    // carries moves the cursor back to where the X pointer was when the window appeared. So
    // before input goes to a window that has just appeared: Tessary waits once (its requests
    // reach the X server), an X round trip of our own (the server has answered them), and
    // Tessary waits twice more (it has read the answers).
    void CatchUp() const {
        RoundTrip();
        detail::XRoundTrip();
        RoundTrip();
    }

    // A visible top-level window of this process (caption null: any).
    HWND FindOwn(const char* cls, const char* caption) const { return Find(cls, caption, true); }

    // A top-level window of this process, shown or not: to be sure that there is none at all.
    HWND FindOwnShownOrNot(const char* cls, const char* caption) const { return Find(cls, caption, false); }

    // A visible top-level window of this process that also passes test (caption null: any).
    HWND FindOwnWhere(const char* cls, const char* caption, const std::function<bool(HWND)>& test) const {
        return Find(cls, caption, true, test);
    }

    HWND WaitOwn(const char* cls, const char* caption, DWORD timeoutMs = 10000) const {
        HWND found = nullptr;
        WaitFor([&] { return (found = FindOwn(cls, caption)) != nullptr; }, timeoutMs);
        return found;
    }

    bool Exited(DWORD timeoutMs) const {
        return WaitFor([&] { return WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs);
    }

    // Quits as a user would, answering the save prompt with Cancel; the process must end. An
    // information box left open (by a test that failed halfway) is closed first.
    void Stop() {
        if (!m_pi.hProcess) return;
        if (WaitForSingleObject(m_pi.hProcess, 0) != WAIT_OBJECT_0) {
            for (const char* caption : {"About Tessary", "Legal"}) {
                HWND box = FindOwnShownOrNot(kDialogClassName, caption);
                if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            PostMessageA(m_hwnd, WM_COMMAND, IDCANCEL, 0);
            bool ended = WaitFor([&] {
                HWND prompt = FindOwn(kDialogClassName, "Save?");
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

    // Tessary's thread is in a menu's modal loop, where it takes no command but the menu's.
    bool InMenuMode() const {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        const DWORD thread = GetWindowThreadProcessId(m_hwnd, nullptr);
        return thread && GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) != 0;
    }

    bool Restored() const {
        return WaitFor([&] { return IsWindowVisible(m_hwnd) && !IsIconic(m_hwnd); }, 15000);
    }

    // The tray icon is there: only an icon that exists can be modified.
    bool TrayIconShown() const {
        NOTIFYICONDATAA nid = {};
        nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
        nid.hWnd = m_hwnd;
        nid.uID = kTrayIconId;
        nid.uFlags = NIF_TIP;
        lstrcpyA(nid.szTip, kMainWindowCaption);
        return Shell_NotifyIconA(NIM_MODIFY, &nid) != FALSE;
    }

    // What the tray icon tells the window when the mouse acts on it.
    void TrayMessage(UINT mouseMessage) const {
        PostMessageA(m_hwnd, RegisterWindowMessageA(kMsgNameTray), kTrayIconId, mouseMessage);
    }

    RECT PaneRect() const {
        RECT rc;
        GetWindowRect(GetDlgItem(m_hwnd, IDC_PREVIEW), &rc);
        return rc;
    }

    // Where an image of w x h starts in the pane: centred when it is smaller both ways, else at
    // the pane's corner.
    POINT PreviewOffset(int w, int h) const {
        RECT pane = PaneRect();
        int pw = pane.right - pane.left, ph = pane.bottom - pane.top;
        if (w < pw && h < ph) return POINT{pw / 2 - w / 2, ph / 2 - h / 2};
        return POINT{0, 0};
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
    bool Launch() {
        const std::string exe = m_exe.empty() ? ProgramFolder() + "\\Tessary.exe" : m_exe;
        const std::string folder = exe.substr(0, exe.find_last_of('\\'));
        std::string commandLine = "\"" + exe + "\"" + (m_arguments.empty() ? "" : " " + m_arguments);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                              &m_pi) != FALSE;
    }

    // Returns once Tessary's thread has gone back for messages twice: a message sent to it is
    // handled at its next call for messages, so the second answer comes after a full wait.
    void RoundTrip() const {
        for (int i = 0; i < 2; ++i) HandledThere(m_hwnd);
    }

    HWND Find(const char* cls, const char* caption, bool visibleOnly,
              const std::function<bool(HWND)>& test = nullptr) const {
        HWND hwnd = nullptr;
        while ((hwnd = FindWindowExA(nullptr, hwnd, cls, caption)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == m_pi.dwProcessId && (!visibleOnly || IsWindowVisible(hwnd)) && (!test || test(hwnd)))
                return hwnd;
        }
        return nullptr;
    }

    std::string m_exe, m_arguments;
    PROCESS_INFORMATION m_pi{};
    HWND m_hwnd = nullptr;
};

// A message box of Tessary's with this caption (not its main window): its text, and then it is
// answered with button. When no such box comes, the text says so.
inline std::string AnswerBox(const TessaryProcess& app, const char* caption, int button) {
    HWND box = nullptr;
    WaitFor([&] {
        box = app.FindOwnWhere(kDialogClassName, caption, [&](HWND hwnd) {
            return hwnd != app.Hwnd() && GetDlgItem(hwnd, kMessageBoxText) != nullptr;
        });
        return box != nullptr;
    }, 10000);
    if (!box) return "(no box \"" + std::string(caption) + "\")";
    const std::string text = BoxText(box);
    PostMessageA(box, WM_COMMAND, button, 0);
    WaitFor([&] { return !IsWindow(box); }, 5000);
    return text;
}

}  // namespace tessary_e2e
