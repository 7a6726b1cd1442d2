// A session with Tessary around a window of ours with pure colour areas, for the PNG and
// clipboard end-to-end tests: the pattern captured with Capture Window, the depth chosen in the
// Settings menu, the common file dialog answered as a user answers it, files decoded with
// stb_image. (The same steps as the save tests' own, which keep theirs.)
#pragma once

#include "tests/support/FileDialog.h"
#include "tests/support/Menus.h"
#include "tests/support/PatternWindow.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/TestFiles.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessary_e2e {
namespace pattern_session {

const int kEditButton = IDC_EDIT;
const int kPatternW = 160, kPatternH = 120;

// Painted in this order; later areas cover earlier ones.
const PatternArea kAreas[] = {
    {{0, 0, 80, 100}, RGB(255, 0, 0)},
    {{80, 0, 160, 100}, RGB(0, 255, 0)},
    {{0, 100, 160, 120}, RGB(255, 255, 255)},
    {{120, 100, 160, 120}, RGB(0, 0, 0)},
    {{0, 0, 20, 20}, RGB(0, 0, 255)},
};

inline COLORREF Same(COLORREF c) { return c; }

inline COLORREF PatternAt(int x, int y) {
    COLORREF c = RGB(0, 0, 0);
    for (const PatternArea& a : kAreas)
        if (x >= a.rc.left && x < a.rc.right && y >= a.rc.top && y < a.rc.bottom) c = a.colour;
    return c;
}

// One sample inside each area: what a reduced depth must keep.
const POINT kSamples[] = {{40, 50}, {120, 50}, {40, 110}, {140, 110}, {10, 10}};

// The pixels that differ from colourOf (the first few are reported).
inline int WrongPixels(const Picture& picture, COLORREF (*colourOf)(int, int)) {
    int wrong = 0;
    for (int y = 0; y < picture.h; ++y)
        for (int x = 0; x < picture.w; ++x)
            if (picture.At(x, y) != colourOf(x, y) && wrong++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << picture.At(x, y);
    return wrong;
}

class PatternSession : public ::testing::Test {
protected:
    void TearDown() override { app_.Stop(); }

    bool PatternShown() const {
        const RECT rc = pattern_.Rect();
        PumpMessages();
        for (POINT p : kSamples)
            if (ScreenPixel(rc.left + p.x, rc.top + p.y) != PatternAt(p.x, p.y)) return false;
        return true;
    }

    void StartWithPattern() {
        ASSERT_TRUE(WaitFor([&] { return PatternShown(); }));
        ASSERT_TRUE(app_.Start());
    }

    // Capture Window on the pattern: the preview then shows it.
    void CapturePattern() {
        ASSERT_TRUE(app_.Foreground());
        ClickCentre(GetDlgItem(app_.Hwnd(), IDC_CAPTURE_WINDOW));
        ASSERT_TRUE(WaitFor([&] { return IsIconic(app_.Hwnd()) != FALSE; }));
        const RECT rc = pattern_.Rect();
        SendMouse(0, rc.left + 60, rc.top + 50);
        int step = 0;
        ASSERT_TRUE(WaitFor([&] {
            SendMouse(0, rc.left + 60 + (++step % 2), rc.top + 50);
            return ScreenPixel(rc.left + 2, rc.top + 50) == RGB(0, 0, 255);
        }, 10000)) << "the window is framed";
        Click(rc.left + 60, rc.top + 50);
        ASSERT_TRUE(app_.Restored());
        ASSERT_TRUE(WaitFor([&] { return PreviewShows(kPatternW, kPatternH, PatternAt); }, 15000))
            << "the preview shows the capture";
    }

    bool PreviewShows(int w, int h, COLORREF (*colourOf)(int, int)) const {
        const RECT pane = app_.PaneRect();
        const int pw = pane.right - pane.left, ph = pane.bottom - pane.top;
        const POINT offset = app_.PreviewOffset(w, h);
        const POINT corners[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 3}};
        for (POINT p : corners) {
            if (p.x >= pw - 2 || p.y >= ph - 2) continue;
            if (ScreenPixel(pane.left + offset.x + p.x, pane.top + offset.y + p.y) != colourOf(p.x, p.y)) return false;
        }
        return true;
    }

    // Opens a menu of the window in front with ALT and its letter, then the item's letters.
    void ChooseMenu(WORD menuKey, std::initializer_list<WORD> itemKeys) {
        ASSERT_TRUE(ChooseMenuItem(app_, menuKey, itemKeys));
    }

    // Settings > Color Depth > the item's key ('4', 'B', 'I', 'T').
    void ChooseDepth(char key) {
        ASSERT_TRUE(app_.Foreground());
        ChooseMenu('S', {'E', static_cast<WORD>(key)});
    }

    HWND WaitFileDialog() const { return tessary_e2e::WaitFileDialog(app_); }

    // Answers the file dialog: the type (1-based; 0 leaves it) out of typeCount, the name, Enter.
    void AnswerFileDialog(HWND dialog, int type, int typeCount, const std::string& name) {
        tessary_e2e::AnswerFileDialog(app_, dialog, type, typeCount, name);
    }

    // Save File with the type (1 BMP, 2 JPEG, 3 GIF, 4 PNG) and name.
    void Save(int type, const std::string& name) {
        ASSERT_TRUE(app_.Foreground());
        ClickCentre(GetDlgItem(app_.Hwnd(), IDC_SAVE_FILE));
        AnswerFileDialog(WaitFileDialog(), type, 4, name);
    }

    // Open with the type (1 BMP, 2 PNG; 0 leaves it) and path.
    void Open(int type, const std::string& path) {
        ASSERT_TRUE(app_.Foreground());
        ClickCentre(GetDlgItem(app_.Hwnd(), IDC_OPEN));
        AnswerFileDialog(WaitFileDialog(), type, 2, path);
    }

    PatternWindow pattern_{"TessaryPngPattern", "Png Pattern", 600, 300, kPatternW, kPatternH, kAreas, Same};
    TessaryProcess app_;
};

}  // namespace pattern_session
}  // namespace tessary_e2e
