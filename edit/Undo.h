// Undo and redo in the edit windows. Every change of a slot's picture (crop, resize, mirror,
// rotate, depth, open, a drawing) is recorded in the slot's history before it is made; CTRL+Z
// and the Edit menu's Undo go back one step, CTRL+Y and Redo forward. Windows only.
#pragma once

#include "base/wintypes.h"
#include "edit/EditState.h"
#include "image/EditHistory.h"

// w x h pixels of a DC as a packed image at bitCount bits (0: in the display's own format, 16
// bits and above read as 24), the shared palette mapping them on a palette display. Empty when
// it cannot be made.
CDibBlock ReadSlotPixels(HDC source, int w, int h, int bitCount = 0);
// The same for the pixels of area.
CDibBlock ReadSlotArea(HDC source, const RECT& area, int bitCount = 0);
// The packed image as a new bitmap compatible with the screen (null when it cannot be made).
CBitmapOwner BitmapFromPixels(const CDibBlock& pixels, int w, int h);

// What a command may change, taken before it runs: its picture as a history step, kept only
// when the command did change something (Commit). A command that changes the whole picture
// keeps the whole; a drawing names the rectangle it will change, or covers the places of a
// stroke as it goes, and keeps only those pixels.
class CEditChange {
public:
    // The whole picture.
    explicit CEditChange(HWND hwnd);
    // Only area (picture coordinates; clipped to the picture, and empty for a stroke that
    // covers its places as it goes).
    CEditChange(HWND hwnd, const RECT& area);
    CEditChange(const CEditChange&) = delete;
    CEditChange& operator=(const CEditChange&) = delete;
    // A stroke is about to draw within area: the pixels there are kept as they are before it.
    // Without the memory for them the change can no longer be undone (the history starts again
    // from it), and the drawing goes on.
    void Cover(const RECT& area);
    // The command has run: the step goes into the history when the picture or its depth changed.
    void Commit();
    // The change is made for certain: the step goes into the history (a drawing that covered
    // no pixel of the picture leaves none).
    void CommitAlways();
    // The change is given up: the picture goes back to what it was, and nothing is recorded.
    void Revert();

private:
    HWND m_hwnd;
    EditSlot* m_slot;
    EditStep m_before;
    bool m_taken = false;
    RECT m_used{};  // a stroke's: what it covered, within m_before.area, which runs ahead of it
    HBITMAP m_hbmView = nullptr;
};

void OnEditUndo(HWND hwnd);
void OnEditRedo(HWND hwnd);
// Greys or enables the window's Undo and Redo items by its slot's history.
void UpdateUndoItems(HWND hwnd);
