// A second program for the end-to-end tests: a plain window that takes the keyboard focus, so
// that the hooks run in a process other than the test's. It counts what reaches it and
// answers questions about it by message.
#include <windows.h>

namespace {

const char kClass[] = "TessaryFocusTarget";
const char kCaption[] = "Focus Target";

// Questions the tests send (SendMessage, answered in the result).
const UINT kAskKeyDowns = WM_APP + 1;   // wParam: virtual key; key-down messages seen for it
const UINT kAskKeyUps = WM_APP + 2;     // wParam: virtual key; key-up messages seen for it
const UINT kAskMouse = WM_APP + 3;      // mouse button messages seen
const UINT kAskMoves = WM_APP + 4;      // mouse moves seen
const UINT kQuit = WM_APP + 5;
const UINT kTakeFocus = WM_APP + 6;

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
    wc.lpszClassName = kClass;
    if (!RegisterClassA(&wc)) return 1;
    HWND hwnd = CreateWindowExA(0, kClass, kCaption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 400, 300,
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
