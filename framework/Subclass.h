// A window procedure of ours in front of a window's own: the object is found through a window
// property (the dialog manager owns DWLP_USER's neighbours and a window's own code may use
// GWLP_USERDATA), and the window's own procedure comes back before the window is gone.
#pragma once

#include "base/wintypes.h"

class CSubclass {
public:
    CSubclass() = default;
    virtual ~CSubclass() { Unsubclass(); }
    CSubclass(const CSubclass&) = delete;
    CSubclass& operator=(const CSubclass&) = delete;

    // Puts Proc in front of hwnd's own procedure; false when hwnd is null or already taken.
    bool Subclass(HWND hwnd);
    // Puts the window's own procedure back.
    void Unsubclass();
    bool IsSubclassed() const { return m_hwndSubclassed != nullptr; }

    // The object that subclassed hwnd, or null.
    static CSubclass* FromHandle(HWND hwnd);

protected:
    // Every message of the window while it is subclassed, WM_NCDESTROY excepted.
    virtual LRESULT OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window is being destroyed; it has its own procedure back.
    virtual void OnSubclassDestroyed() {}
    // The window's own procedure for a message.
    LRESULT CallOriginal(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwndSubclassed = nullptr;
    WNDPROC m_pfnOriginal = nullptr;
};
