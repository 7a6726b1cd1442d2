#include "framework/Subclass.h"

namespace {
const char kObjectProp[] = "TessarySubclassObject";
}  // namespace

CSubclass* CSubclass::FromHandle(HWND hwnd) { return static_cast<CSubclass*>(GetPropA(hwnd, kObjectProp)); }

bool CSubclass::Subclass(HWND hwnd) {
    if (!hwnd || m_hwndSubclassed || FromHandle(hwnd)) return false;
    if (!SetPropA(hwnd, kObjectProp, this)) return false;
    m_hwndSubclassed = hwnd;
    m_pfnOriginal = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
    return true;
}

void CSubclass::Unsubclass() {
    if (!m_hwndSubclassed) return;
    if (FromHandle(m_hwndSubclassed) == this) {
        SetWindowLongPtrA(m_hwndSubclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnOriginal));
        RemovePropA(m_hwndSubclassed, kObjectProp);
    }
    m_hwndSubclassed = nullptr;
    m_pfnOriginal = nullptr;
}

LRESULT CSubclass::CallOriginal(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_pfnOriginal) return DefWindowProcA(m_hwndSubclassed, message, wParam, lParam);
    return CallWindowProcA(m_pfnOriginal, m_hwndSubclassed, message, wParam, lParam);
}

LRESULT CALLBACK CSubclass::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CSubclass* self = FromHandle(hwnd);
    if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        WNDPROC original = self->m_pfnOriginal;
        self->Unsubclass();
        self->OnSubclassDestroyed();
        return CallWindowProcA(original, hwnd, message, wParam, lParam);
    }
    return self->OnSubclassMessage(message, wParam, lParam);
}
