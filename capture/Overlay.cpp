/*
 * Draws a selection's rubber band and size label by inverting screen pixels, so that drawing
 * either again at the same place takes it away. Step turns anchor and cursor into an ordered
 * rectangle for Draw, which adds the new band and then removes the remembered one. Band and label
 * are remembered between steps, so m_bFirstStep must be set before a new selection.
 */
#include "capture/Overlay.h"

#include "base/Screen.h"
#include "capture/CaptureState.h"
#include "image/GlobalsWin.h"
#include "capture/CaptureRules.h"
#include "framework/GdiOwners.h"

#include <cstdlib>
#include <cstring>
#include <string>

CSelectionBand g_selectionBand;

RECT* NormalizeRect(RECT* rc) {
    if (rc) NormalizeRectWithin(*rc, DesktopRect());
    return rc;
}

namespace {
void InvertBand(HDC hdc, const RECT& rc) {
    BandStrip strips[4];
    RubberBandStrips(rc, strips);
    for (const BandStrip& s : strips) PatBlt(hdc, s.x, s.y, s.width, s.height, DSTINVERT);
}

// A label's bitmap: one plane, one bit.
CBitmapOwner LabelBitmap(SIZE size) { return CBitmapOwner(CreateBitmap(size.cx, size.cy, 1, 1, nullptr)); }

// Inverts the screen under the text's pixels: drawing the same label twice erases it.
void InvertLabel(HDC hdcScreen, HDC hdcMemory, const CBitmapOwner& bitmap, const char* text, int length, POINT at,
                 SIZE size) {
    if (!bitmap) return;
    CSelectGuard selected(hdcMemory, bitmap);
    ExtTextOutA(hdcMemory, 0, 0, 0, nullptr, text, length, nullptr);
    // With no earlier label the length is 0 and the screen stays untouched.
    if (length > 0) BitBlt(hdcScreen, at.x, at.y, size.cx, size.cy, hdcMemory, 0, 0, SRCINVERT);
}

CreateLabelBitmapFn s_createLabelBitmap = LabelBitmap;
}  // namespace

void CSelectionBand::Draw(const RECT& band) {
    // Straight onto the screen, through the desktop window's DC (see TakeCapture).
    CWindowDcOwner screen(nullptr, CWindowDcOwner::Client);
    HDC hdc = screen;
    if (!hdc) return;
    InvertBand(hdc, band);
    // The first step draws the band alone. Later, new and old band may overlap in either order: a
    // pixel inverted twice is back as it was.
    if (!m_bFirstStep) {
        InvertBand(hdc, m_rcLastBand);

        m_nSelWidth = std::abs(static_cast<int>(band.right - band.left));
        m_nSelHeight = std::abs(static_cast<int>(band.bottom - band.top));
        // This text is measured only below, so the previous step's size centres it: edges 100 and
        // 300 with a width of 60 give x = 170.
        m_ptLabel = SelectionLabelOrigin(band, m_sizeLabel.cx, m_sizeLabel.cy);
        std::string text = SelectionLabelText(m_nSelWidth, m_nSelHeight);
        int length = static_cast<int>(text.size());
        GetTextExtentPoint32A(hdc, text.c_str(), length, &m_sizeLabel);

        // The label moves only once the new one is drawn: when it cannot be, the old one stays on
        // the screen and remains the one that the next step erases.
        CDcOwner memory = CDcOwner::CompatibleWith(hdc);
        CBitmapOwner label = s_createLabelBitmap(m_sizeLabel);
        if (memory && label) {
            // White on black flips only the glyph pixels, as inverting with black changes nothing.
            SetTextColor(memory, RGB(255, 255, 255));
            SetBkColor(memory, RGB(0, 0, 0));
            InvertLabel(hdc, memory, label, text.c_str(), length, m_ptLabel, m_sizeLabel);
            label.Reset();
            InvertLabel(hdc, memory, s_createLabelBitmap(m_sizeLastLabel), m_szLastLabel, m_nLastLabelLen, m_ptLastLabel,
                        m_sizeLastLabel);

            m_ptLastLabel = m_ptLabel;
            m_sizeLastLabel = m_sizeLabel;
            // The copy holds at most 49 characters, so the length is taken from it, not from text.
            lstrcpynA(m_szLastLabel, text.c_str(), sizeof m_szLastLabel);
            m_nLastLabelLen = static_cast<int>(std::strlen(m_szLastLabel));
        }
    }
    m_rcLastBand = band;
    NormalizeRect(&m_rcLastBand);
}

void CSelectionBand::Step(RECT* rcCapture) {
    if (g_hdcScreen && GetCursorPos(&m_ptCursor)) {
        *rcCapture = RECT{m_ptAnchor.x, m_ptAnchor.y, m_ptCursor.x, m_ptCursor.y};
        NormalizeRect(rcCapture);
        m_nSelWidth = m_nSelHeight = 0;
        // An empty band draws nothing and leaves the remembered band and label as they were.
        if (!IsRectEmpty(rcCapture)) Draw(*rcCapture);
    }
    m_bFirstStep = false;
}

CreateLabelBitmapFn SetLabelBitmapFactory(CreateLabelBitmapFn create) {
    const CreateLabelBitmapFn previous = s_createLabelBitmap;
    s_createLabelBitmap = create ? create : LabelBitmap;
    return previous;
}
