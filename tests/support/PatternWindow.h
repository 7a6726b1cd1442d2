// A borderless window of ours painted with a known pattern of coloured rectangles, for the
// end-to-end tests to capture and then find again in Tessary's preview and in saved files.
#pragma once

#include "base/wintypes.h"

#include <cstddef>

namespace tessary_e2e {

struct PatternArea {
    RECT rc;
    COLORREF colour;
};

class PatternWindow {
public:
    // The areas are painted in order, later ones over earlier ones, each in shade(its colour)
    // when a shade is given; they must outlive the window. Two kinds of pattern that can be up
    // at once need class names of their own, as a class keeps the procedure it was made with.
    template <size_t N>
    PatternWindow(const char* className, const char* caption, int x, int y, int width, int height,
                  const PatternArea (&areas)[N], COLORREF (*shade)(COLORREF) = nullptr)
        : m_areas(areas), m_count(N), m_shade(shade) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = className;
        RegisterClassA(&wc);
        m_hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, className, caption, WS_POPUP | WS_VISIBLE, x, y, width, height,
                                 nullptr, nullptr, wc.hInstance, this);
        UpdateWindow(m_hwnd);
    }
    ~PatternWindow() { DestroyWindow(m_hwnd); }
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;

    HWND Hwnd() const { return m_hwnd; }
    RECT Rect() const {
        RECT rc;
        GetWindowRect(m_hwnd, &rc);
        return rc;
    }
    // Paints again now, for a shade that has changed.
    void Repaint() const {
        InvalidateRect(m_hwnd, nullptr, FALSE);
        UpdateWindow(m_hwnd);
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE)
            SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<const PatternWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (msg == WM_PAINT && self) {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            for (size_t i = 0; i < self->m_count; ++i) {
                const PatternArea& a = self->m_areas[i];
                HBRUSH brush = CreateSolidBrush(self->m_shade ? self->m_shade(a.colour) : a.colour);
                FillRect(hdc, &a.rc, brush);
                DeleteObject(brush);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        if (msg == WM_ERASEBKGND) return 1;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    const PatternArea* m_areas;
    size_t m_count;
    COLORREF (*m_shade)(COLORREF);
    HWND m_hwnd = nullptr;
};

}  // namespace tessary_e2e
