#include "base/MainWindowFind.h"

#include "base/WindowNames.h"

#include <windows.h>

HWND FindTessaryMainWindow() {
    HWND candidate = nullptr;
    while ((candidate = FindWindowExA(nullptr, candidate, kDialogClassName, kMainWindowCaption)) != nullptr) {
        if (GetPropA(candidate, kMainWindowProperty)) return candidate;
    }
    return nullptr;
}

void MarkTessaryMainWindow(HWND hwnd, bool mark) {
    if (!hwnd) return;
    if (mark)
        SetPropA(hwnd, kMainWindowProperty, reinterpret_cast<HANDLE>(1));
    else
        RemovePropA(hwnd, kMainWindowProperty);
}
