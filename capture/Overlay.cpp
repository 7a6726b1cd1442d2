#include "capture/Overlay.h"

#include "base/Screen.h"
#include "capture/CaptureState.h"
#include "image/GlobalsWin.h"
#include "capture/CaptureRules.h"
#include "framework/GdiOwners.h"

#include <cstdlib>
#include <cstring>
#include <string>

RECT* NormalizeRect(RECT* rc) {
    if (rc) NormalizeRectWithin(*rc, DesktopRect());
    return rc;
}

RECT* RectScreenToClient(HWND hwnd, RECT* rc) {
    if (!rc) return rc;
    POINT topLeft = {rc->left, rc->top}, bottomRight = {rc->right, rc->bottom};
    ScreenToClient(hwnd, &topLeft);
    ScreenToClient(hwnd, &bottomRight);
    rc->left = topLeft.x;
    rc->top = topLeft.y;
    rc->right = bottomRight.x;
    rc->bottom = bottomRight.y;
    return rc;
}

namespace {
void InvertBand(HDC hdc, const RECT& rc) {
    BandStrip strips[4];
    RubberBandStrips(rc, strips);
    for (const BandStrip& s : strips) PatBlt(hdc, s.x, s.y, s.width, s.height, DSTINVERT);
}

// Inverts the screen under the text's pixels: drawing the same label twice erases it.
void InvertLabel(HDC hdcScreen, HDC hdcMemory, const char* text, int length, POINT at, SIZE size) {
    CBitmapOwner bitmap(CreateBitmap(size.cx, size.cy, 1, 1, nullptr));
    if (!bitmap) return;
    CSelectGuard selected(hdcMemory, bitmap);
    ExtTextOutA(hdcMemory, 0, 0, 0, nullptr, text, length, nullptr);
    if (length > 0) BitBlt(hdcScreen, at.x, at.y, size.cx, size.cy, hdcMemory, 0, 0, SRCINVERT);
}
}  // namespace

void DrawSelectionBand(const RECT& band) {
    // Straight onto the screen, through the desktop window's DC (see TakeCapture).
    CWindowDcOwner screen(nullptr, CWindowDcOwner::Client);
    HDC hdc = screen;
    if (!hdc) return;
    InvertBand(hdc, band);
    if (!g_bFirstBandStep) {
        InvertBand(hdc, g_rcLastBand);

        g_nSelWidth = std::abs(static_cast<int>(band.right - band.left));
        g_nSelHeight = std::abs(static_cast<int>(band.bottom - band.top));
        g_ptLabel = SelectionLabelOrigin(band, g_sizeLabel.cx, g_sizeLabel.cy);
        std::string text = SelectionLabelText(g_nSelWidth, g_nSelHeight);
        int length = static_cast<int>(text.size());
        GetTextExtentPoint32A(hdc, text.c_str(), length, &g_sizeLabel);

        CDcOwner memory = CDcOwner::CompatibleWith(hdc);
        if (memory) {
            SetTextColor(memory, RGB(255, 255, 255));
            SetBkColor(memory, RGB(0, 0, 0));
            InvertLabel(hdc, memory, text.c_str(), length, g_ptLabel, g_sizeLabel);
            InvertLabel(hdc, memory, g_szLastLabel, g_nLastLabelLen, g_ptLastLabel, g_sizeLastLabel);
        }

        g_ptLastLabel = g_ptLabel;
        g_sizeLastLabel = g_sizeLabel;
        lstrcpynA(g_szLastLabel, text.c_str(), sizeof g_szLastLabel);
        g_nLastLabelLen = static_cast<int>(std::strlen(g_szLastLabel));
    }
    g_rcLastBand = band;
    NormalizeRect(&g_rcLastBand);
}

void SelectionStep() {
    if (g_hdcScreen && GetCursorPos(&g_ptCursor)) {
        g_rcCapture = RECT{g_ptAnchor.x, g_ptAnchor.y, g_ptCursor.x, g_ptCursor.y};
        NormalizeRect(&g_rcCapture);
        g_nSelWidth = g_nSelHeight = 0;
        if (!IsRectEmpty(&g_rcCapture)) DrawSelectionBand(g_rcCapture);
    }
    g_bFirstBandStep = false;
}
