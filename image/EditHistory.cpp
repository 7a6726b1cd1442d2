/*
 * Undo and redo steps share one list split by m_cursor. Going either way normally exchanges
 * pictures: the caller hands in the present one, the stored one comes out, and the present takes
 * its slot. m_bytes follows each change to the list, so it stays the sum of the steps' Bytes(),
 * which Trim holds against the bound.
 */
#include "image/EditHistory.h"

#include <algorithm>
#include <cstring>
#include <utility>

size_t EditStep::Bytes() const {
    return static_cast<size_t>(DibBlockSize(view.Get())) + static_cast<size_t>(DibBlockSize(full.Get()));
}

CDibBlock NewStepBlock(int w, int h, WORD bitCount) {
    if (w <= 0 || h <= 0) return CDibBlock();
    BITMAPINFOHEADER header;
    DibInitHeader(&header, w, h, bitCount);
    DWORD total = 0;
    if (!DibTotalSizeChecked(&header, &total)) return CDibBlock();
    CDibBlock block(DibAlloc(total));
    void* p = DibLock(block.Get());
    if (!p) return CDibBlock();
    // Only the header is filled in; colour table and pixels are left to the caller.
    std::memcpy(p, &header, sizeof header);
    DibUnlock(block.Get());
    return block;
}

RECT WidenStrokeArea(const RECT& kept, const RECT& wanted, const RECT& picture) {
    const bool none = kept.left >= kept.right || kept.top >= kept.bottom;
    RECT wider = none ? wanted : kept;
    // The lead doubles what is kept along a side each time the stroke passes it: the pixels
    // read again stay a small multiple of what the stroke covers, however far it goes.
    const LONG leadX = none ? kStrokeLead : std::max<LONG>(kStrokeLead, kept.right - kept.left);
    const LONG leadY = none ? kStrokeLead : std::max<LONG>(kStrokeLead, kept.bottom - kept.top);
    // With kept from 100 to 400 across and wanted from 350 to 450, leadX is 300: right moves to
    // 750 and left stays at 100.
    if (none || wanted.left < kept.left) wider.left = wanted.left - leadX;
    if (none || wanted.top < kept.top) wider.top = wanted.top - leadY;
    if (none || wanted.right > kept.right) wider.right = wanted.right + leadX;
    if (none || wanted.bottom > kept.bottom) wider.bottom = wanted.bottom + leadY;
    wider.left = std::max(wider.left, picture.left);
    wider.top = std::max(wider.top, picture.top);
    wider.right = std::min(wider.right, picture.right);
    wider.bottom = std::min(wider.bottom, picture.bottom);
    return wider;
}

void CEditHistory::Record(EditStep before) {
    // Redo steps go first, so that the new step lands just before m_cursor as the newest undo
    // step.
    DropRedo();
    m_bytes += before.Bytes();
    m_steps.push_back(std::move(before));
    m_cursor = m_steps.size();
    Trim();
}

bool CEditHistory::Undo(EditStep* step, bool kept) {
    if (!CanUndo()) return false;
    if (!kept) {
        DropRedo();
        // Subtracted while the step still owns its blocks.
        m_bytes -= m_steps.back().Bytes();
        *step = std::move(m_steps.back());
        m_steps.pop_back();
        m_cursor = m_steps.size();
        return true;
    }
    EditStep& earlier = m_steps[--m_cursor];
    // The two sizes may differ: a 10 MB step exchanged for 14 MB adds 4 MB, hence the Trim after
    // the swap.
    m_bytes -= earlier.Bytes();
    m_bytes += step->Bytes();
    std::swap(earlier, *step);
    Trim();
    return true;
}

bool CEditHistory::Redo(EditStep* step) {
    if (!CanRedo()) return false;
    // The slot passed by the cursor now counts as the newest undo step.
    EditStep& later = m_steps[m_cursor++];
    m_bytes -= later.Bytes();
    m_bytes += step->Bytes();
    std::swap(later, *step);
    Trim();
    return true;
}

void CEditHistory::Clear() {
    m_steps.clear();
    m_cursor = 0;
    m_bytes = 0;
}

void CEditHistory::DropRedo() {
    while (m_steps.size() > m_cursor) {
        m_bytes -= m_steps.back().Bytes();
        m_steps.pop_back();
    }
}

void CEditHistory::Trim() {
    // A single step stays even when it alone exceeds the bound.
    while (m_bytes > m_bound && m_steps.size() > 1) {
        // The oldest undo step; with none left, the redo step farthest from the present.
        if (m_cursor > 0) {
            m_bytes -= m_steps.front().Bytes();
            m_steps.erase(m_steps.begin());
            // Erasing the front shifts the rest down one place; the cursor follows to keep the
            // same split.
            --m_cursor;
        } else {
            m_bytes -= m_steps.back().Bytes();
            m_steps.pop_back();
        }
    }
}
