// A session with Tessary around a window of ours with pure colour areas, for the save, open,
// PNG, clipboard and edit end-to-end tests: the pattern (its 160 x 120 table), Capture Window on
// it, what the preview then shows, the depth chosen in the Settings menu, the common file
// dialog answered as a user answers it, and the pictures compared pixel by pixel.
#pragma once

#include "tests/support/CaptureSteps.h"
#include "tests/support/FileDialog.h"
#include "tests/support/Menus.h"
#include "tests/support/PatternWindow.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace tessary_e2e {
namespace pattern_session {

const int kEditButton = IDC_EDIT;

// ---- The pattern: pure black, white, red, green and blue areas ----

const int kPatternW = 160, kPatternH = 120;

// Painted in this order; later areas cover earlier ones.
inline const PatternArea kAreas[] = {
    {{0, 0, 80, 100}, RGB(255, 0, 0)},
    {{80, 0, 160, 100}, RGB(0, 255, 0)},
    {{0, 100, 160, 120}, RGB(255, 255, 255)},
    {{120, 100, 160, 120}, RGB(0, 0, 0)},
    {{0, 0, 20, 20}, RGB(0, 0, 255)},
};

// The colour that areas paint at (x, y); black outside them.
template <size_t N>
COLORREF AreaColourAt(const PatternArea (&areas)[N], int x, int y) {
    COLORREF c = RGB(0, 0, 0);
    for (const PatternArea& a : areas)
        if (x >= a.rc.left && x < a.rc.right && y >= a.rc.top && y < a.rc.bottom) c = a.colour;
    return c;
}

// The second picture of a session: every colour inverted (SessionPattern::Invert).
inline bool& PatternInverted() {
    static bool inverted = false;
    return inverted;
}

inline COLORREF Shade(COLORREF c) { return PatternInverted() ? (~c & 0xFFFFFF) : c; }

inline COLORREF PatternAt(int x, int y) { return Shade(AreaColourAt(kAreas, x, y)); }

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

// The preview shows a picture of w x h whose pixels colourOf gives, centred in the pane when
// it is smaller, else from the pane's corner.
inline bool PreviewShows(const TessaryProcess& app, int w, int h, COLORREF (*colourOf)(int, int)) {
    const RECT pane = app.PaneRect();
    const int pw = pane.right - pane.left, ph = pane.bottom - pane.top;
    const POINT offset = app.PreviewOffset(w, h);
    const POINT corners[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 3}};
    for (POINT p : corners) {
        if (p.x >= pw - 2 || p.y >= ph - 2) continue;
        if (ScreenPixel(pane.left + offset.x + p.x, pane.top + offset.y + p.y) != colourOf(p.x, p.y)) return false;
    }
    return true;
}

// The window of the pattern.
class SessionPattern {
public:
    SessionPattern(int x, int y)
        : m_window("TessarySessionPattern", "Session Pattern", x, y, kPatternW, kPatternH, kAreas, Shade) {}
    ~SessionPattern() { PatternInverted() = false; }  // the next test's window starts upright
    HWND Hwnd() const { return m_window.Hwnd(); }
    RECT Rect() const { return m_window.Rect(); }
    // Every area shows its colour on the screen.
    bool Shown() const {
        const RECT rc = Rect();
        PumpMessages();
        for (POINT p : kSamples)
            if (ScreenPixel(rc.left + p.x, rc.top + p.y) != PatternAt(p.x, p.y)) return false;
        return true;
    }
    void Invert() {
        PatternInverted() = !PatternInverted();
        m_window.Repaint();
    }

private:
    PatternWindow m_window;
};

// ---- The session ----

class PatternSession : public ::testing::Test {
protected:
    void TearDown() override { app_.Stop(); }

    bool PatternShown() const { return pattern_.Shown(); }

    void StartWithPattern() {
        ASSERT_TRUE(WaitFor([&] { return PatternShown(); }));
        ASSERT_TRUE(app_.Start());
    }

    // Capture Window on the pattern: the preview then shows it. The pointer rests inside the
    // red area; the frame's left side crosses it at x = 2.
    void CapturePattern() {
        ASSERT_NO_FATAL_FAILURE(CaptureWindowOn(app_, pattern_.Rect(), POINT{60, 50}, PatternAt(2, 50)));
        ASSERT_TRUE(WaitFor([&] { return PreviewShows(kPatternW, kPatternH, PatternAt); }, 15000))
            << "the preview shows the capture";
    }

    bool PreviewShows(int w, int h, COLORREF (*colourOf)(int, int)) const {
        return pattern_session::PreviewShows(app_, w, h, colourOf);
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
        ASSERT_TRUE(ClickButton(app_, IDC_SAVE_FILE));
        ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(WaitFileDialog(), type, 4, name));
    }

    // Open with the type (1 BMP, 2 PNG; 0 leaves it) and path.
    void Open(int type, const std::string& path) {
        ASSERT_TRUE(ClickButton(app_, IDC_OPEN));
        ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(WaitFileDialog(), type, 2, path));
    }

    SessionPattern pattern_{600, 300};
    TessaryProcess app_;
};

}  // namespace pattern_session
}  // namespace tessary_e2e
