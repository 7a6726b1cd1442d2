// Steps of the end-to-end tests of the edit windows: a known pattern captured with Capture
// Window, the edit windows found and driven through their menus with keys and clicks, the
// program's file dialog answered, and the written files decoded with an independent decoder.
#pragma once

#include "edit/EditResources.h"

#include "tests/support/PatternWindow.h"
#include "tests/support/TessaryDriver.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace edit_steps {

using namespace tessary_e2e;

const int kEditButton = IDC_EDIT, kQuitButton = IDCANCEL;
const int kTypeList = 1136, kNameCombo = 1148, kNameEdit = 1152;
const int kResizeWidth = IDC_RESIZE_WIDTH, kResizeHeight = IDC_RESIZE_HEIGHT;

// ---- Files ----

inline std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline unsigned Word32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24;
}
inline unsigned Word16(const std::vector<unsigned char>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// A decoded picture, top row first.
struct Decoded {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    COLORREF At(int x, int y) const {
        const unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
        return RGB(p[0], p[1], p[2]);
    }
};

inline bool DecodeFile(const std::vector<unsigned char>& bytes, Decoded* out) {
    int n = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &out->w, &out->h, &n, 3);
    if (!pixels) return false;
    out->rgb.assign(pixels, pixels + 3 * out->w * out->h);
    stbi_image_free(pixels);
    return true;
}

// The file once it exists and has stopped growing (two equal sizes in a row).
inline std::vector<unsigned char> WaitWritten(const std::string& path) {
    long last = -1;
    std::vector<unsigned char> bytes;
    WaitFor([&] {
        if (!FileExists(path)) return false;
        bytes = FileBytes(path);
        const bool stable = static_cast<long>(bytes.size()) == last && !bytes.empty();
        last = static_cast<long>(bytes.size());
        return stable;
    }, 15000);
    return bytes;
}

// A fresh folder for the running test.
inline std::string FreshFolder(const char* group) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = ProgramFolder() + "\\" + group;
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += std::string("\\") + info->name();
    DeleteTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

// ---- Screen and windows ----

inline RECT ClientOnScreen(HWND hwnd) {
    RECT rc = {};
    GetClientRect(hwnd, &rc);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    OffsetRect(&rc, origin.x, origin.y);
    return rc;
}

inline int WidthOf(const RECT& rc) { return rc.right - rc.left; }
inline int HeightOf(const RECT& rc) { return rc.bottom - rc.top; }

inline int VisibleMenuCount() {
    int n = 0;
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExA(nullptr, hwnd, "#32768", nullptr)) != nullptr)
        if (IsWindowVisible(hwnd)) ++n;
    return n;
}

inline bool PressUntil(WORD key, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        Tap(key);
        if (WaitFor(done, 1000)) return true;
    }
    return false;
}

// The windows of class "Edit" and caption "Tessary" that the program shows, in z-order.
inline std::vector<HWND> EditWindows(const TessaryProcess& app) {
    std::vector<HWND> found;
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExA(nullptr, hwnd, "Edit", "Tessary")) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid == GetProcessId(app.Process()) && IsWindowVisible(hwnd)) found.push_back(hwnd);
    }
    return found;
}

// The slot index an edit window keeps in its window data.
inline int SlotOf(HWND hwndEdit) { return static_cast<int>(GetWindowWord(hwndEdit, 0)); }

// ---- The mouse through the X server ----

// Runs xdotool (a program of the Linux side, which Wine starts from its Z: drive) with args and
// waits until it is done. Input given through the X server reaches the program's idea of the
// cursor at once, as a real mouse does; input from SendInput can leave GetCursorPos a step
// behind. Wine gives no handle to wait on for a Linux program, so a shell runs it and then
// makes a marker file, which is waited for.
inline bool XdoTool(const std::string& args) {
    static int s_count = 0;
    const std::string marker = "/tmp/tessary_xdo_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++s_count);
    std::string markerWin = "Z:" + marker;
    for (char& c : markerWin)
        if (c == '/') c = '\\';
    DeleteFileA(markerWin.c_str());
    std::string command = "Z:\\bin\\sh -c \"xdotool " + args + " && : > " + marker + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    const bool done = WaitFor([&] { return GetFileAttributesA(markerWin.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
    DeleteFileA(markerWin.c_str());
    return done;
}

inline bool XMove(int x, int y) { return XdoTool("mousemove " + std::to_string(x) + " " + std::to_string(y)); }
inline bool XClick(int x, int y) {
    return XdoTool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// ---- The driver of one Tessary run ----

class EditRobot {
public:
    explicit EditRobot(TessaryProcess& app) : m_app(app) {}

    // Capture Window on a window of ours at rc, whose pixel at (2, half its height) has the
    // colour edge: the main window comes back with the picture.
    void CaptureWindowAt(const RECT& rc, COLORREF edge) {
        ASSERT_TRUE(m_app.Foreground());
        Settle();
        ClickCentre(GetDlgItem(m_app.Hwnd(), IDC_CAPTURE_WINDOW));
        ASSERT_TRUE(WaitFor([&] { return IsIconic(m_app.Hwnd()) != FALSE; }));
        const int x = rc.left + WidthOf(rc) / 2, y = rc.top + HeightOf(rc) / 2;
        SendMouse(0, x, y);
        // Tracking frames the window under the cursor in blue, just inside its edges.
        int step = 0;
        ASSERT_TRUE(WaitFor([&] {
            SendMouse(0, x + (++step % 2), y);  // the user's hand is never quite still
            return ScreenPixel(rc.left + 2, y) == RGB(0, 0, 255);
        }, 10000)) << "the window is framed";
        Click(x, y);
        ASSERT_TRUE(m_app.Restored());
        // The capture is done when the preview shows it: its blue corner and its left edge at the
        // place the pane gives a picture of that size.
        const POINT at = m_app.PreviewOffset(WidthOf(rc), HeightOf(rc));
        ASSERT_TRUE(WaitFor([&] {
            const RECT pane = m_app.PaneRect();  // read anew: the window may still be on its way back
            return ScreenPixel(pane.left + at.x + 5, pane.top + at.y + 5) == ScreenPixel(rc.left + 5, rc.top + 5) &&
                   ScreenPixel(pane.left + at.x + 2, pane.top + at.y + HeightOf(rc) / 2) == edge;
        }, 15000)) << "the preview shows the capture";
    }

    // Presses Edit in the main window; the new edit window, or null.
    HWND PressEdit() {
        const std::vector<HWND> before = EditWindows(m_app);
        if (!m_app.Foreground()) return nullptr;
        Settle();
        ClickCentre(GetDlgItem(m_app.Hwnd(), kEditButton));
        HWND made = nullptr;
        WaitFor([&] {
            for (HWND hwnd : EditWindows(m_app))
                if (std::find(before.begin(), before.end(), hwnd) == before.end()) made = hwnd;
            return made != nullptr;
        }, 10000);
        if (made) WaitForInputIdle(m_app.Process(), 3000);
        return made;
    }

    // Opens the menu of an edit window with ALT and its letter and picks the item by its letter.
    void Choose(HWND hwndEdit, char menu, char item) {
        Settle();  // what the program still does (a save restoring its window) comes first
        ASSERT_TRUE(m_app.Foreground(hwndEdit)) << "the edit window is in front";
        ASSERT_TRUE(WaitFor([] { return VisibleMenuCount() == 0; }, 3000));
        bool opened = false;
        for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
            SendKey(VK_MENU, false);
            Tap(static_cast<WORD>(menu));
            SendKey(VK_MENU, true);
            opened = WaitFor([] { return VisibleMenuCount() == 1; }, 1000);
        }
        ASSERT_TRUE(opened) << "the menu " << menu << " opens";
        ASSERT_TRUE(PressUntil(static_cast<WORD>(item), [] { return VisibleMenuCount() == 0; })) << "item " << item;
    }

    // Quit from the edit window's File menu; the window goes.
    void QuitEdit(HWND hwndEdit) {
        Choose(hwndEdit, 'F', 'Q');
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(hwndEdit); }, 10000)) << "the edit window closes";
    }

    // The program's file dialog, once it is up.
    HWND WaitFileDialog() const {
        HWND found = nullptr;
        WaitFor([&] {
            found = m_app.FindOwnWhere("#32770", nullptr, [](HWND hwnd) {
                return GetDlgItem(hwnd, kNameCombo) || GetDlgItem(hwnd, kNameEdit);
            });
            return found != nullptr;
        }, 15000);
        return found;
    }

    // Types into the focused name field of the dialog in front and checks what it holds: the
    // field is the system's edit control, also while windows of the program's class "Edit" exist.
    void TypeName(HWND dialog, const std::string& name) {
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }, 5000)) << "the dialog is in front";
        HWND edit = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            edit = m_app.FocusWindow();
            HWND combo = GetDlgItem(dialog, kNameCombo);
            return edit && (edit == GetDlgItem(dialog, kNameEdit) || (combo && IsChild(combo, edit)));
        }, 5000)) << "the name field has the focus";
        SendMessageA(edit, EM_SETSEL, 0, -1);
        TypeText(name);
        char typed[1024] = "";
        ASSERT_TRUE(WaitFor([&] {
            SendMessageA(edit, WM_GETTEXT, sizeof typed, reinterpret_cast<LPARAM>(typed));
            return name == typed;
        }, 5000)) << "the name is typed: " << typed;
    }

    // The file dialog answered as a user: the type (0: as it is), the name, Enter.
    void AnswerFileDialog(int type, const std::string& name) {
        HWND dialog = WaitFileDialog();
        ASSERT_NE(nullptr, dialog) << "the file dialog opens";
        if (type) {
            HWND list = GetDlgItem(dialog, kTypeList);
            ASSERT_NE(nullptr, list);
            SendMessageA(list, CB_SETCURSEL, type - 1, 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kTypeList, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
        }
        TypeName(dialog, name);
        Tap(VK_RETURN);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000)) << "the dialog closes";
    }

    // Save from the edit window's File menu, in the main window's file dialog; the file's bytes.
    std::vector<unsigned char> SaveFromEdit(HWND hwndEdit, int type, const std::string& path, const char* extension) {
        Choose(hwndEdit, 'F', 'S');
        if (::testing::Test::HasFatalFailure()) return {};
        AnswerFileDialog(type, path);
        if (::testing::Test::HasFatalFailure()) return {};
        std::vector<unsigned char> bytes = WaitWritten(path + extension);
        Settle();  // the main window then gives the edit window back
        return bytes;
    }

    // A box of the program with this caption (not the main window): its text, then answered.
    std::string AnswerBox(const char* caption, int button) {
        HWND box = nullptr;
        WaitFor([&] {
            box = m_app.FindOwnWhere("#32770", caption, [&](HWND hwnd) {
                return hwnd != m_app.Hwnd() && GetDlgItem(hwnd, 0xFFFF) != nullptr;
            });
            return box != nullptr;
        }, 10000);
        if (!box) return "(no box \"" + std::string(caption) + "\")";
        const std::string text = BoxText(box);
        PostMessageA(box, WM_COMMAND, button, 0);
        WaitFor([&] { return !IsWindow(box); }, 5000);
        return text;
    }

    // The program waits for input: a click given earlier may be taken for part of what it did
    // before (a fresh window still being activated).
    void Settle() const { WaitForInputIdle(m_app.Process(), 5000); }

private:
    TessaryProcess& m_app;
};

}  // namespace edit_steps
