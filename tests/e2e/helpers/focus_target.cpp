// A second program for the end-to-end tests: a plain window that takes the keyboard focus, so
// that the hooks run in a process other than the test's. It counts what reaches it and
// answers questions about it by message.
#include "tests/e2e/helpers/focus_target_protocol.h"

namespace {

using namespace focus_target;

LONG g_keyDowns[256];
LONG g_keyUps[256];
LONG g_mouseButtons;
LONG g_mouseMoves;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        g_keyDowns[wParam & 0xFF]++;
        return 0;  // F10 and ALT kept here: no menu mode to clear the key states
    case WM_KEYUP:
    case WM_SYSKEYUP:
        g_keyUps[wParam & 0xFF]++;
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
        g_mouseButtons++;
        break;
    case WM_MOUSEMOVE:
        g_mouseMoves++;
        break;
    case kAskKeyDowns: return g_keyDowns[wParam & 0xFF];
    case kAskKeyUps: return g_keyUps[wParam & 0xFF];
    case kAskMouse: return g_mouseButtons;
    case kAskMoves: return g_mouseMoves;
    case kTakeFocus:
        SetForegroundWindow(hwnd);
        SetFocus(hwnd);
        return GetForegroundWindow() == hwnd;
    case kQuit:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) return 1;
    HWND hwnd = CreateWindowExA(0, kClassName, kCaption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 400, 300,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
