#include "image/EditHistory.h"

#include <utility>

size_t EditStep::Bytes() const {
    return static_cast<size_t>(DibBlockSize(view.Get())) + static_cast<size_t>(DibBlockSize(full.Get()));
}

void CEditHistory::Record(EditStep before) {
    while (m_steps.size() > m_cursor) {
        m_bytes -= m_steps.back().Bytes();
        m_steps.pop_back();
    }
    m_bytes += before.Bytes();
    m_steps.push_back(std::move(before));
    m_cursor = m_steps.size();
    Trim();
}

bool CEditHistory::Undo(EditStep* current) {
    if (!CanUndo()) return false;
    EditStep& earlier = m_steps[--m_cursor];
    m_bytes -= earlier.Bytes();
    m_bytes += current->Bytes();
    std::swap(earlier, *current);
    Trim();
    return true;
}

bool CEditHistory::Redo(EditStep* current) {
    if (!CanRedo()) return false;
    EditStep& later = m_steps[m_cursor++];
    m_bytes -= later.Bytes();
    m_bytes += current->Bytes();
    std::swap(later, *current);
    Trim();
    return true;
}

void CEditHistory::Clear() {
    m_steps.clear();
    m_cursor = 0;
    m_bytes = 0;
}

void CEditHistory::Trim() {
    while (m_bytes > m_bound && m_steps.size() > 1) {
        // The oldest undo step; with none left, the redo step farthest from the present.
        if (m_cursor > 0) {
            m_bytes -= m_steps.front().Bytes();
            m_steps.erase(m_steps.begin());
            --m_cursor;
        } else {
            m_bytes -= m_steps.back().Bytes();
            m_steps.pop_back();
        }
    }
}
