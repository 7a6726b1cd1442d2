// The selection overlay: the inverted rubber band with its "W X H" label, drawn straight onto
// the screen, and the rectangle normalisation shared with the edit windows.
#pragma once

#include "base/wintypes.h"
#include "framework/GdiOwners.h"

// The rubber band of an area selection or of an edit window's crop, with its label, and what the
// previous step drew so that the next one erases it. One object, g_selectionBand, which the
// area selection and the crop share (they never run at once).
struct CSelectionBand {
    POINT m_ptAnchor{};         // first corner (cursor at the first click)
    POINT m_ptCursor{};         // opposite corner, read at each step
    bool m_bFirstStep = true;   // no previous band or label to erase
    RECT m_rcLastBand{};        // the band of the previous step
    int m_nSelWidth = 0;        // size of the current band
    int m_nSelHeight = 0;
    POINT m_ptLabel{};          // top-left of the current label
    SIZE m_sizeLabel{};         // size of the current label's text
    char m_szLastLabel[50] = "";  // text of the previous label ("" for none)
    int m_nLastLabelLen = 0;
    POINT m_ptLastLabel{};
    SIZE m_sizeLastLabel{};

    // A new selection: nothing drawn yet, no label to erase.
    void Restart() {
        m_bFirstStep = true;
        m_szLastLabel[0] = '\0';
        m_nLastLabelLen = 0;
    }

    // One step of the area selection (timer 6): *rcCapture becomes the band from the anchor to
    // the cursor, drawn with its label; those of the previous step are erased.
    void Step(RECT* rcCapture);

    // The drawing part of a step, for a band that is not empty: inverts the band, erases the
    // band and label of the previous step (none at the first step) and draws the "W X H" label;
    // the band becomes the last band. The crop selection of the edit windows draws with it too.
    void Draw(const RECT& band);
};
extern CSelectionBand g_selectionBand;

// Corners in order, then clipped to the desktop (every monitor); coordinates keep their sign.
RECT* NormalizeRect(RECT* rc);

// Makes the one-bit bitmap of a label of the given size. Tests replace it to see a label that
// cannot be made; null restores the real one. Answers the one it replaced.
using CreateLabelBitmapFn = CBitmapOwner (*)(SIZE size);
CreateLabelBitmapFn SetLabelBitmapFactory(CreateLabelBitmapFn create);
