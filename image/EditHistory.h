// The undo history of one edit window. A step is what the window needs to go back to a picture:
// both of its images as packed blocks (the full image left out when it holds the same bytes as
// the view) and the slot's size, depth and flags. The history is bounded by the memory its
// blocks take, not by a count: the oldest steps go first, and the one nearest the present always
// stays, so that a change never fails because the history is full. Portable.
#pragma once

#include "base/wintypes.h"
#include "image/PackedDib.h"

#include <cstddef>
#include <vector>

// What the slot holds besides its pixels.
struct EditStepState {
    int cx = 0, cy = 0;        // the picture's size
    int depth = 24;            // the slot's colour depth
    bool palette = false;      // saved with a colour table
    bool cropped = false;      // a crop selection gives the image its extent
    bool resized = false;      // stretched with the Resize dialog
    RECT rcSel{};              // the selection
    int cxNew = 0, cyNew = 0;  // the stretch target
    int stepMarkers = 0;       // step markers in the picture: the next one is numbered one more
};

struct EditStep {
    CDibBlock view;  // the picture as the window shows it
    CDibBlock full;  // the full-colour picture; empty when it is the view's bytes
    EditStepState state;

    // Bytes the step's blocks take.
    size_t Bytes() const;
};

// Per edit window: 64 MiB of steps, some ten full-screen pictures at 24 bits.
constexpr size_t kEditHistoryBytes = 64u * 1024u * 1024u;

class CEditHistory {
public:
    explicit CEditHistory(size_t boundBytes = kEditHistoryBytes) : m_bound(boundBytes) {}
    CEditHistory(const CEditHistory&) = delete;
    CEditHistory& operator=(const CEditHistory&) = delete;

    // A change is made: before is the picture it leaves. The steps that could be redone go.
    void Record(EditStep before);
    bool CanUndo() const { return m_cursor > 0; }
    bool CanRedo() const { return m_cursor < m_steps.size(); }
    // Going back: current is the picture now, which becomes the next redo; the earlier picture
    // comes out. False (current unused) when there is nothing to undo.
    bool Undo(EditStep* current);
    // Forward again, the same way round.
    bool Redo(EditStep* current);
    void Clear();

    size_t Bytes() const { return m_bytes; }
    size_t UndoCount() const { return m_cursor; }
    size_t RedoCount() const { return m_steps.size() - m_cursor; }
    size_t Bound() const { return m_bound; }

private:
    // Drops steps, oldest first, until the history fits its bound or one step is left.
    void Trim();

    size_t m_bound;
    // Undo steps, oldest first, up to m_cursor; from there the redo steps, the nearest first.
    std::vector<EditStep> m_steps;
    size_t m_cursor = 0;
    size_t m_bytes = 0;
};
