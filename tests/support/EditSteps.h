// Steps of the end-to-end tests of the edit windows: a known pattern captured with Capture
// Window, the edit windows found and driven through their menus with keys and clicks, the
// program's file dialog answered, and the written files decoded with an independent decoder.
#pragma once

#include "edit/EditResources.h"

#include "tests/support/CaptureSteps.h"
#include "tests/support/FileDialog.h"
#include "tests/support/Menus.h"
#include "tests/support/PatternWindow.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XInput.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace edit_steps {

using namespace tessary_e2e;

const int kEditButton = IDC_EDIT, kQuitButton = IDCANCEL;
const int kResizeWidth = IDC_RESIZE_WIDTH, kResizeHeight = IDC_RESIZE_HEIGHT;

// ---- Files ----

inline unsigned Word32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24;
}
inline unsigned Word16(const std::vector<unsigned char>& b, size_t at) { return b[at] | b[at + 1] << 8; }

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

inline bool XMove(int x, int y) { return Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)); }
inline bool XClick(int x, int y) {
    return Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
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
        ASSERT_NO_FATAL_FAILURE(CaptureWindowOn(m_app, rc, POINT{WidthOf(rc) / 2, HeightOf(rc) / 2}, edge));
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
        ASSERT_TRUE(ChooseMenuItem(m_app, static_cast<WORD>(menu), {static_cast<WORD>(item)}));
    }

    // Quit from the edit window's File menu; the window goes.
    void QuitEdit(HWND hwndEdit) {
        Choose(hwndEdit, 'F', 'Q');
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(hwndEdit); }, 10000)) << "the edit window closes";
    }

    // The program's file dialog, once it is up.
    HWND WaitFileDialog() const { return tessary_e2e::WaitFileDialog(m_app); }

    // The file dialog answered as a user: the type (0: as it is), the name, Enter.
    void AnswerFileDialog(int type, const std::string& name) {
        tessary_e2e::AnswerFileDialog(m_app, WaitFileDialog(), type, 0, name);
    }

    // Save from the edit window's File menu, in the main window's file dialog; the file's bytes.
    std::vector<unsigned char> SaveFromEdit(HWND hwndEdit, int type, const std::string& path, const char* extension) {
        Choose(hwndEdit, 'F', 'S');
        if (::testing::Test::HasFatalFailure()) return {};
        AnswerFileDialog(type, path);
        if (::testing::Test::HasFatalFailure()) return {};
        std::vector<unsigned char> bytes = WaitFile(path + extension);
        EXPECT_TRUE(WaitSaveDone(hwndEdit)) << "the main window gives the edit window back after its save";
        return bytes;
    }

    // A save for an edit window is done once the main window has given that window back: enabled
    // again (every edit window is disabled while the save runs) and in front. The file is on disk
    // before that; a window brought forward in between loses the front to the saving one, which
    // then takes the keys meant for it.
    bool WaitSaveDone(HWND hwndEdit) const {
        return WaitFor([&] { return IsWindowEnabled(hwndEdit) && GetForegroundWindow() == hwndEdit; }, 10000);
    }

    // The program waits for input: a click given earlier may be taken for part of what it did
    // before (a fresh window still being activated).
    void Settle() const { WaitForInputIdle(m_app.Process(), 5000); }

private:
    TessaryProcess& m_app;
};

}  // namespace edit_steps
