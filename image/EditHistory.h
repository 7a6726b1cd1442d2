// The undo history of one edit window. A step is what the window needs to go back to a picture:
// the pixels of the place a change touched, from both of its images as packed blocks (the full
// image left out when it holds the same bytes as the view), and the slot's size, depth and
// flags. A change of the whole picture (crop, resize, mirror, rotate, depth, open) keeps the
// whole picture; a drawing or a pixelate keeps only the rectangle it changed, so that a picture
// of several monitors still has many steps. The history is bounded by the memory its blocks
// take, not by a count: the oldest steps go first, and the one nearest the present always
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
    CDibBlock view;  // the pixels of area as the window shows them
    CDibBlock full;  // the same in full colour; empty when they are the view's bytes
    // The whole picture (a change of its size or of every pixel), or only area of a picture
    // whose size stays: going back puts the blocks in place and leaves the rest as it is.
    bool whole = true;
    RECT area{};  // where the blocks lie in the picture (0, 0, cx, cy for a whole step)
    EditStepState state;

    // Bytes the step's blocks take.
    size_t Bytes() const;
};

// Per edit window: 64 MiB of steps, some ten full-screen pictures at 24 bits, or a few hundred
// drawings of a quarter screen.
constexpr size_t kEditHistoryBytes = 64u * 1024u * 1024u;

// A block for w x h pixels at bitCount bits with its header filled in, as a step keeps them;
// empty when the size overflows or the memory is not there.
CDibBlock NewStepBlock(int w, int h, WORD bitCount);

// A stroke keeps the pixels of the places it is about to draw as it goes. When it reaches
// wanted, outside the kept rectangle (empty before its first piece), the rectangle to keep
// instead: kept and wanted, and on each side where wanted lies beyond kept a lead of at least
// kStrokeLead pixels, or of kept's own extent along that side when that is more, so that a
// stroke across a picture of several monitors reads its kept pixels again only a few times.
// Clipped to picture.
constexpr int kStrokeLead = 128;
RECT WidenStrokeArea(const RECT& kept, const RECT& wanted, const RECT& picture);

class CEditHistory {
public:
    explicit CEditHistory(size_t boundBytes = kEditHistoryBytes) : m_bound(boundBytes) {}
    CEditHistory(const CEditHistory&) = delete;
    CEditHistory& operator=(const CEditHistory&) = delete;

    // A change is made: before is the picture it leaves. The steps that could be redone go.
    void Record(EditStep before);
    bool CanUndo() const { return m_cursor > 0; }
    bool CanRedo() const { return m_cursor < m_steps.size(); }
    // The step an undo or a redo would take out (null when there is none): the caller keeps
    // the present picture at its place (whole, or its area) to hand in.
    const EditStep* NextUndo() const { return CanUndo() ? &m_steps[m_cursor - 1] : nullptr; }
    const EditStep* NextRedo() const { return CanRedo() ? &m_steps[m_cursor] : nullptr; }
    // Going back: *step is the present picture at the place NextUndo() names, which becomes the
    // next redo; the earlier picture comes out in it. With kept false the present could not be
    // taken: the earlier picture comes out all the same, and the redo steps go, since nothing
    // leads forward from it. False (step unused) when there is nothing to undo.
    bool Undo(EditStep* step, bool kept = true);
    // Forward again, the same way round (the present must be kept: going forward without it
    // would lose every undo step).
    bool Redo(EditStep* step);
    void Clear();

    size_t Bytes() const { return m_bytes; }
    size_t UndoCount() const { return m_cursor; }
    size_t RedoCount() const { return m_steps.size() - m_cursor; }
    size_t Bound() const { return m_bound; }

private:
    void DropRedo();
    // Drops steps, oldest first, until the history fits its bound or one step is left.
    void Trim();

    size_t m_bound;
    // Undo steps, oldest first, up to m_cursor; from there the redo steps, the nearest first.
    std::vector<EditStep> m_steps;
    size_t m_cursor = 0;
    size_t m_bytes = 0;
};
