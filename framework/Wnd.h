// The window object: a thin holder of a window handle with the few calls the program makes
// through it. It never owns the window.
#pragma once

#include "base/wintypes.h"

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Detach() {
        HWND hwnd = m_hWnd;
        m_hWnd = nullptr;
        return hwnd;
    }

    BOOL ShowWindow(int nCmdShow) const { return ::ShowWindow(m_hWnd, nCmdShow); }
    HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }

    HWND m_hWnd = nullptr;
};

// A scroll bar control (SB_CTL) bound to a dialog's control.
class CScrollBar : public CWnd {
public:
    void SetScrollRange(int nMin, int nMax, BOOL bRedraw = TRUE) const {
        ::SetScrollRange(m_hWnd, SB_CTL, nMin, nMax, bRedraw);
    }
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) const { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    void ShowScrollBar(BOOL bShow) const { ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }
};
