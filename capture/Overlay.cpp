#include "capture/Overlay.h"

#include "capture/CaptureState.h"
#include "image/GlobalsWin.h"
#include "capture/CaptureRules.h"
#include "framework/GdiOwners.h"

#include <cstdlib>
#include <cstring>
#include <string>

CSelectionBand g_selectionBand;

RECT* NormalizeRect(RECT* rc) {
    if (rc) NormalizeRectWithin(*rc, g_cxScreen, g_cyScreen);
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

void CSelectionBand::Draw(const RECT& band) {
    HDC hdc = g_hdcScreen;
    if (!hdc) return;
    InvertBand(hdc, band);
    if (!m_bFirstStep) {
        InvertBand(hdc, m_rcLastBand);

        m_nSelWidth = std::abs(static_cast<int>(band.right - band.left));
        m_nSelHeight = std::abs(static_cast<int>(band.bottom - band.top));
        m_ptLabel = SelectionLabelOrigin(band, m_sizeLabel.cx, m_sizeLabel.cy);
        std::string text = SelectionLabelText(m_nSelWidth, m_nSelHeight);
        int length = static_cast<int>(text.size());
        GetTextExtentPoint32A(hdc, text.c_str(), length, &m_sizeLabel);

        CDcOwner memory = CDcOwner::CompatibleWith(hdc);
        if (memory) {
            SetTextColor(memory, RGB(255, 255, 255));
            SetBkColor(memory, RGB(0, 0, 0));
            InvertLabel(hdc, memory, text.c_str(), length, m_ptLabel, m_sizeLabel);
            InvertLabel(hdc, memory, m_szLastLabel, m_nLastLabelLen, m_ptLastLabel, m_sizeLastLabel);
        }

        m_ptLastLabel = m_ptLabel;
        m_sizeLastLabel = m_sizeLabel;
        lstrcpynA(m_szLastLabel, text.c_str(), sizeof m_szLastLabel);
        m_nLastLabelLen = static_cast<int>(std::strlen(m_szLastLabel));
    }
    m_rcLastBand = band;
    NormalizeRect(&m_rcLastBand);
}

void CSelectionBand::Step(RECT* rcCapture) {
    if (g_hdcScreen && GetCursorPos(&m_ptCursor)) {
        *rcCapture = RECT{m_ptAnchor.x, m_ptAnchor.y, m_ptCursor.x, m_ptCursor.y};
        NormalizeRect(rcCapture);
        m_nSelWidth = m_nSelHeight = 0;
        if (!IsRectEmpty(rcCapture)) Draw(*rcCapture);
    }
    m_bFirstStep = false;
}
