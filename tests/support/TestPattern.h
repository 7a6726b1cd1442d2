// The test pattern of the capture tests: a window of ours painted with a known, asymmetric
// pattern, what the preview shows of it, and Capture Window on it.
#pragma once

#include "tests/support/CaptureSteps.h"
#include "tests/support/PatternWindow.h"

#include <functional>
#include <vector>

namespace tessary_e2e {

// ---- A window of ours painted with a known, asymmetric pattern ----

const int kPatternWidth = 200, kPatternHeight = 150;

inline COLORREF PatternAt(int x, int y) {
    if (x < 20 && y < 20) return RGB(0, 0, 255);
    if (y >= 140) return RGB(255, 255, 255);
    return x < 100 ? RGB(255, 0, 0) : RGB(0, 160, 0);
}

inline const PatternArea kPatternParts[] = {
    {{0, 0, 100, 140}, RGB(255, 0, 0)},
    {{100, 0, 200, 140}, RGB(0, 160, 0)},
    {{0, 140, 200, 150}, RGB(255, 255, 255)},
    {{0, 0, 20, 20}, RGB(0, 0, 255)},
};

// Window tracking frames the window under the pointer with a 5-pixel blue pen drawn on the
// rectangle 2 pixels inside its edges: the pattern's pixel (2, 70) lies on the frame's left side.
const POINT kOnTheFrame = {2, 70};
// Where the pointer rests on the pattern to pick it.
const POINT kPickPoint = {150, 70};

class TestPattern {
public:
    TestPattern(int x, int y)
        : m_window("TessaryTestPattern", "Pattern", x, y, kPatternWidth, kPatternHeight, kPatternParts) {}
    HWND Hwnd() const { return m_window.Hwnd(); }
    RECT Rect() const { return m_window.Rect(); }
    // The pattern is on the screen where it should be.
    bool Shown() const {
        RECT rc = Rect();
        PumpMessages();
        return ScreenPixel(rc.left + 5, rc.top + 5) == RGB(0, 0, 255) &&
               ScreenPixel(rc.left + 150, rc.top + 50) == RGB(0, 160, 0);
    }

private:
    PatternWindow m_window;
};

// ---- What the preview shows ----

// The colour that the pattern's pixel (x, y) should have in the preview.
using PatternColour = std::function<COLORREF(int x, int y)>;

// The preview shows an image of imageW x imageH whose pixel (x, y) is the pattern's pixel
// (x + dx, y + dy), at the place the pane gives an image of that size.
inline ::testing::AssertionResult PreviewShowsPattern(const TessaryProcess& app, int imageW, int imageH, int dx, int dy,
                                                      const PatternColour& colourAt = PatternAt) {
    RECT pane = app.PaneRect();
    int pw = pane.right - pane.left, ph = pane.bottom - pane.top;
    const POINT offset = app.PreviewOffset(imageW, imageH);
    const int ox = offset.x, oy = offset.y;
    // Image corners and the pattern's landmarks (its blue corner, red and green halves, white foot).
    std::vector<POINT> samples = {{0, 0}, {imageW - 1, 0}, {0, imageH - 1}, {imageW - 1, imageH - 1}};
    for (POINT p : std::vector<POINT>{{2, 2}, {19, 19}, {20, 5}, {50, 60}, {99, 60}, {100, 60}, {190, 100}, {10, 145}, {199, 149}})
        samples.push_back({p.x - dx, p.y - dy});
    for (POINT p : samples) {
        if (p.x < 0 || p.y < 0 || p.x >= imageW || p.y >= imageH || p.x >= pw || p.y >= ph) continue;
        if (p.x + dx >= kPatternWidth || p.y + dy >= kPatternHeight) continue;
        COLORREF want = colourAt(p.x + dx, p.y + dy);
        COLORREF got = ScreenPixel(pane.left + ox + p.x, pane.top + oy + p.y);
        if (got != want)
            return ::testing::AssertionFailure() << "image pixel (" << p.x << "," << p.y << ") shows " << std::hex << got
                                                 << " instead of " << want;
    }
    // Just outside a centred image the pane shows no picture: the captured size is right.
    if (ox > 0) {
        COLORREF left = ScreenPixel(pane.left + ox - 1, pane.top + oy + imageH / 2);
        COLORREF right = ScreenPixel(pane.left + ox + imageW, pane.top + oy + imageH / 2);
        COLORREF below = ScreenPixel(pane.left + ox + imageW / 2, pane.top + oy + imageH);
        // The pane's own ground, at its corner; on a palette display it may share a colour with
        // the pattern, and then it says nothing.
        COLORREF ground = ScreenPixel(pane.left + 1, pane.top + 1);
        for (COLORREF c : {left, right, below})
            if (c != ground && (c == colourAt(0, 50) || c == colourAt(150, 50) || c == colourAt(50, 145)))
                return ::testing::AssertionFailure() << "the picture reaches beyond " << imageW << " x " << imageH;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult WaitPreview(const TessaryProcess& app, int imageW, int imageH, int dx, int dy,
                                              const PatternColour& colourAt = PatternAt) {
    if (WaitFor([&] { return PreviewShowsPattern(app, imageW, imageH, dx, dy, colourAt); }, 15000))
        return ::testing::AssertionSuccess();
    return PreviewShowsPattern(app, imageW, imageH, dx, dy, colourAt);
}

// ---- Capture Window on it ----

// Capture Window once it runs (PickWindowAt), on the test pattern at rc.
inline void PickWindow(const TessaryProcess& app, const RECT& rc) {
    PickWindowAt(app, POINT{rc.left + kPickPoint.x, rc.top + kPickPoint.y},
                 POINT{rc.left + kOnTheFrame.x, rc.top + kOnTheFrame.y}, PatternAt(kOnTheFrame.x, kOnTheFrame.y));
}

// Capture Window from its button, on the test pattern at rc (kOnTheFrame lies on the pick
// point's row, where CaptureWindowOn looks for the frame).
inline void CaptureWindowByButton(const TessaryProcess& app, const RECT& rc) {
    CaptureWindowOn(app, rc, kPickPoint, PatternAt(kOnTheFrame.x, kOnTheFrame.y));
}

}  // namespace tessary_e2e
