// The edit window class, creation with its geometry rules, activation, command routing and
// closing.
#include "edit/EditWindow.h"

#include "base/DeskRules.h"
#include "base/Messages.h"
#include "base/Screen.h"
#include "base/WindowNames.h"
#include "capture/CaptureState.h"
#include "capture/Overlay.h"
#include "edit/EditCommands.h"
#include "edit/DrawTools.h"
#include "edit/EditState.h"
#include "edit/Undo.h"
#include "image/Globals.h"
#include "image/GlobalsWin.h"

#include <string>
#include <utility>

namespace {

// A wide class: the keyboard's and the input method's characters come in UTF-16, whatever the
// system's code page.
const wchar_t kEditClassName[] = L"Edit";
const int kEditIconId = 128;
// The slot word of a window whose creation was refused: the system still sends it WM_DESTROY,
// which must not count it as a window that closes.
const WORD kNoSlot = 0xFFFF;

CMainWindowHost* s_host = nullptr;

int Width(const RECT& rc) { return rc.right - rc.left; }
int Height(const RECT& rc) { return rc.bottom - rc.top; }

void MeasureFrame(HWND hwnd) {
    RECT window, client;
    if (!GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client)) return;
    g_cxEditFrame = Width(window) - Width(client);
    g_cyEditFrame = Height(window) - Height(client);
}

void PostToLiveEditWindows(UINT message) {
    for (HWND hwnd : g_hwndEdit)
        if (hwnd && IsWindow(hwnd)) PostMessageA(hwnd, message, 0, 0);
}

// The first window of a new set: every slot gets fresh DCs and is free.
void ResetSlots() {
    for (int i = 0; i < kEditWindows; ++i) {
        EditSlot& slot = g_pEditSlots[i];
        slot.m_hdcView.Create(g_hdcScreen);
        slot.m_hdcFull.Create(g_hdcScreen);
        slot.m_conversion.Reset();
        slot.m_lpBits = nullptr;
        slot.m_cxNew = slot.m_cyNew = 0;
        slot.m_hwndEdit = nullptr;
        g_abEditSlotUsed[i] = false;
    }
}

// The slot takes a copy of the main window's current image. Both of its pictures are made
// before the slot changes: false, with the user told, when the memory left cannot hold them
// (the window is then not made, and the slot stays as it was).
bool TakeCurrentImage(EditSlot& slot, HWND hwnd, int n) {
    const int w = Width(g_rcCapture), h = Height(g_rcCapture);
    CBitmapOwner full = CompatibleBitmap(g_hdcScreen, w, h);
    CBitmapOwner view = CompatibleBitmap(g_hdcScreen, w, h);
    if (!full || !view) {
        const std::string text = "Not enough memory to edit " + std::to_string(w) + " x " + std::to_string(h) + " pixels.";
        ShowMessage(MessageOwner::App, text.c_str(), "", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    g_iCurEdit = n;
    slot.m_hdcView.Create(g_hdcScreen);
    SetRectEmpty(&slot.m_rcSel);
    slot.m_cxNew = slot.m_cyNew = 0;
    slot.m_bCropped = false;
    slot.m_bResized = false;
    slot.m_history.Clear();
    slot.m_nStepMarkers = 0;
    slot.m_hwndEdit = hwnd;
    g_hwndEdit[n] = hwnd;

    slot.m_hdcFull.Put(std::move(full));
    BitBlt(slot.m_hdcFull, 0, 0, w, h, g_hdcImage2, 0, 0, SRCCOPY);
    slot.m_iDepth = g_iColorDepth;
    g_abEditSlotUsed[n] = true;
    // At 8 bits the preview's picture is what the user chose; otherwise the capture itself.
    slot.m_hdcView.Put(std::move(view));
    BitBlt(slot.m_hdcView, 0, 0, w, h, g_iColorDepth == 8 ? g_hdcImage.Get() : g_hdcCapture.Get(), 0, 0, SRCCOPY);

    slot.m_rcSel = g_rcCapture;
    NormalizeRect(&slot.m_rcSel);
    slot.m_cx = Width(slot.m_rcSel);
    slot.m_cy = Height(slot.m_rcSel);
    slot.m_bCropPending = false;
    PostMessageA(hwnd, WM_PAINT, 0, 0);
    return true;
}

// Centred on the main window's monitor, on top, sized to the image plus the frame.
void PlaceWindow(HWND hwnd, const EditSlot& slot) {
    CMainWindowHost* host = GetEditHost();
    const RECT monitor = MonitorRectOf(host ? host->MainWindow() : nullptr);
    int x, y, cx, cy;
    if (g_bResizedImage) {
        const POINT at = CentredOn(monitor, slot.m_cx, slot.m_cy);
        x = at.x;
        y = at.y;
        cx = g_cxResized + g_cxEditFrame;
        cy = g_cyResized + g_cyEditFrame;
    } else {
        const int w = Width(slot.m_rcSel), h = Height(slot.m_rcSel);
        if (w < 200) g_cyEditFrame *= 2;  // a narrow window's menu bar wraps to a second line
        const POINT at = CentredOn(monitor, w, h);
        x = at.x;
        y = at.y;
        cx = w + g_cxEditFrame;
        cy = h + g_cyEditFrame;
    }
    SetWindowPos(hwnd, HWND_TOP, x, y, cx, cy, SWP_SHOWWINDOW);
}

LRESULT OnCreate(HWND hwnd) {
    PostMessageA(hwnd, WM_PAINT, 0, 0);
    SetWindowWord(hwnd, 0, kNoSlot);  // until it has its slot
    if (!g_pEditSlots) return -1;
    if (g_nEditWindows == 0) ResetSlots();
    int n = 0;
    while (n < kEditWindows - 1 && g_hwndEdit[n] && IsWindow(g_hwndEdit[n])) ++n;
    EditSlot& slot = g_pEditSlots[n];
    if (!g_abEditSlotUsed[n] && !TakeCurrentImage(slot, hwnd, n)) return -1;
    SetWindowWord(hwnd, 0, static_cast<WORD>(n));
    ResetDrawTools(n);
    g_iCurEdit = n;
    PlaceWindow(hwnd, slot);
    SetEditDepthCheckMarks(hwnd, g_iColorDepth);
    slot.m_bPalette = g_iColorDepth == 4 || g_iColorDepth == 8;
    slot.m_iShownDepth = slot.m_iDepth;
    return 0;
}

void OnDestroy(HWND hwnd) {
    if (GetWindowWord(hwnd, 0) == kNoSlot) return;  // never an edit window: nothing to end
    const int n = EditSlotIndex(hwnd);
    g_iCurEdit = n;
    g_abEditSlotUsed[n] = false;
    --g_nEditWindows;
    if (g_nEditWindows == 0) {
        for (int i = 0; i < kEditWindows; ++i) g_pEditSlots[i].ReleaseImages();
        g_bResizedImage = false;
        g_bEditLoop = false;
    }
    PostToLiveEditWindows(WM_ACTIVATE);
    EditSlot& slot = g_pEditSlots[n];
    slot.m_history.Clear();
    ResetDrawTools(n);  // a stroke under way lets its picture go
    if (slot.m_hwndEdit && IsWindow(slot.m_hwndEdit)) slot.m_hdcView.Put(CompatibleBitmap(g_hdcScreen, 10, 10));
    InvalidateScreen();
    PostQuitMessage(0);  // ends the innermost edit loop: exactly one per closed window
}

// Only the client area beside and below the image is erased. The paint draws through its own
// DC before the default processing validates the window, and that validation erases with the
// class's brush: erasing the image's place as well would blacken the picture just drawn.
void EraseAroundImage(HWND hwnd, HDC hdc) {
    RECT client;
    GetClientRect(hwnd, &client);
    const EditSlot* slot = g_pEditSlots ? &g_pEditSlots[EditSlotIndex(hwnd)] : nullptr;
    const int cx = slot ? slot->m_cx : 0, cy = slot ? slot->m_cy : 0;
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT right = {cx, 0, client.right, client.bottom};
    const RECT below = {0, cy, cx, client.bottom};
    if (!IsRectEmpty(&right)) FillRect(hdc, &right, black);
    if (!IsRectEmpty(&below)) FillRect(hdc, &below, black);
}

// The commands that change the picture, each recorded in the window's history when it did.
bool ChangesPicture(WORD id) {
    switch (id) {
    case IDM_EDIT_OPEN:
    case IDM_EDIT_CROP:
    case IDM_EDIT_RESIZE:
    case IDM_EDIT_MIRROR:
    case IDM_EDIT_ROTATE:
    case IDM_EDIT_DEPTH_4:
    case IDM_EDIT_DEPTH_8:
    case IDM_EDIT_DEPTH_16:
    case IDM_EDIT_DEPTH_24: return true;
    default: return false;
    }
}

void RunCommand(HWND hwnd, WORD id) {
    switch (id) {
    case IDM_EDIT_OPEN: OnEditOpen(hwnd); break;
    case IDM_EDIT_SAVE: OnEditSave(); break;
    case IDM_EDIT_PRINT: OnEditPrint(hwnd); break;
    case IDM_EDIT_QUIT:
        g_bResizedImage = false;
        DestroyWindow(hwnd);
        break;
    case IDM_EDIT_CROP: OnEditCrop(hwnd); break;
    case IDM_EDIT_RESIZE: OnEditResize(hwnd); break;
    case IDM_EDIT_MIRROR: OnEditMirror(hwnd); break;
    case IDM_EDIT_ROTATE: OnEditRotate(hwnd); break;
    case IDM_EDIT_DEPTH_4:
    case IDM_EDIT_DEPTH_8:
    case IDM_EDIT_DEPTH_16:
    case IDM_EDIT_DEPTH_24: OnEditDepthCommand(hwnd, id); break;
    case IDM_EDIT_UNDO: OnEditUndo(hwnd); break;
    case IDM_EDIT_REDO: OnEditRedo(hwnd); break;
    default: OnDrawCommand(hwnd, id); break;
    }
}

void OnCommand(HWND hwnd, WORD id) {
    // A command acts on the slot of the window whose menu it came from. The activation notices
    // do not always leave that slot current: after a window closes, every live window is told,
    // and the last told wins, while the window the system activates may have been active
    // already. Crop makes its slot current itself, after marking the previous one.
    if (id != IDM_EDIT_CROP) g_iCurEdit = EditSlotIndex(hwnd);
    EndDrawing(hwnd);  // a text being typed is placed before anything else happens
    if (!ChangesPicture(id)) {
        RunCommand(hwnd, id);
        return;
    }
    CEditChange change(hwnd);
    RunCommand(hwnd, id);
    change.Commit();
}

// CTRL+C copies, CTRL+Z undoes, CTRL+Y redoes, CTRL+S saves without a dialog.
bool OnControlKey(HWND hwnd, WPARAM key) {
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
    switch (key) {
    case 'C': OnEditCopy(hwnd); return true;
    case 'Z': OnEditUndo(hwnd); return true;
    case 'Y': OnEditRedo(hwnd); return true;
    case 'S': OnEditSave(true); return true;  // the quick save, without a dialog
    default: return false;
    }
}

// What the window's style and menu bar (one line) add around the client area at dpi. False
// where the system cannot say: before Windows 10 1607, which has no monitors of a scale of
// their own either.
bool FrameAtDpi(HWND hwnd, UINT dpi, SIZE* frame) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const AdjustForDpi adjust = reinterpret_cast<AdjustForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi")));
    if (!adjust || dpi == 0) return false;
    RECT rc = {0, 0, 0, 0};
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    if (!adjust(&rc, style, GetMenu(hwnd) != nullptr, exStyle, dpi)) return false;
    frame->cx = Width(rc);
    frame->cy = Height(rc);
    return true;
}

// Moved onto a monitor of another scale: the frame is drawn at the new scale, the picture stays
// in physical pixels. The window goes where the system suggests, sized to the picture plus the
// frame at that scale; a menu bar that wraps to more lines there makes it taller still. A
// maximised window takes the suggested rectangle, which is its maximised place there.
void OnDpiChanged(HWND hwnd, UINT dpi, const RECT* suggested) {
    if (!suggested) return;
    if (IsZoomed(hwnd)) {  // maximised: it fills the new monitor as the system places it
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    const EditSlot* slot = g_pEditSlots ? &g_pEditSlots[EditSlotIndex(hwnd)] : nullptr;
    SIZE frame = {};
    if (!slot || !FrameAtDpi(hwnd, dpi, &frame)) {
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    const int cx = slot->m_cx + frame.cx, cy = slot->m_cy + frame.cy;
    SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Only grown: the client keeps at least the picture's size.
    RECT client;
    if (!GetClientRect(hwnd, &client)) return;
    const int shortW = slot->m_cx - Width(client), shortH = slot->m_cy - Height(client);
    if (shortW > 0 || shortH > 0)
        SetWindowPos(hwnd, nullptr, 0, 0, cx + (shortW > 0 ? shortW : 0), cy + (shortH > 0 ? shortH : 0),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CEditWindowsDisabled::CEditWindowsDisabled() {
    for (int i = 0; i < kEditWindows; ++i) {
        HWND hwnd = g_hwndEdit[i];
        // EnableWindow answers whether the window was disabled already: that one stays so.
        if (hwnd && IsWindow(hwnd) && !EnableWindow(hwnd, FALSE)) m_hwndDisabled[i] = hwnd;
    }
}

CEditWindowsDisabled::~CEditWindowsDisabled() {
    for (HWND hwnd : m_hwndDisabled)
        if (hwnd && IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
}

void SetEditHost(CMainWindowHost* host) { s_host = host; }
CMainWindowHost* GetEditHost() { return s_host; }

int EditSlotIndex(HWND hwnd) {
    const int n = static_cast<int>(GetWindowWord(hwnd, 0));
    return n < kEditWindows ? n : kEditWindows - 1;
}

void SetEditDepthCheckMarks(HWND hwndEdit, int depth) {
    HMENU menu = GetMenu(hwndEdit);
    if (!menu) return;
    struct Item {
        int depth;
        UINT id;
    };
    static const Item kItems[] = {{4, IDM_EDIT_DEPTH_4}, {8, IDM_EDIT_DEPTH_8}, {16, IDM_EDIT_DEPTH_16}, {24, IDM_EDIT_DEPTH_24}};
    for (const Item& item : kItems)
        CheckMenuItem(menu, item.id, MF_BYCOMMAND | (item.depth == depth ? MF_CHECKED : MF_UNCHECKED));
}

void RegisterEditClasses(HINSTANCE hInstance) {
    RegisterNumberFieldClass(hInstance);  // before "Edit" of ours hides the system's
    WNDCLASSEXW wc = {};
    if (GetClassInfoExW(hInstance, kEditClassName, &wc) && wc.lpfnWndProc == EditWndProc) return;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = EditWndProc;
    wc.cbWndExtra = 2;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(kEditIconId));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = MAKEINTRESOURCEW(IDM_EDIT_WINDOW);
    wc.lpszClassName = kEditClassName;
    RegisterClassExW(&wc);
}

HWND CreateEditWindow(HINSTANCE hInstance) {
    wchar_t caption[sizeof kMainWindowCaption];
    MultiByteToWideChar(CP_ACP, 0, kMainWindowCaption, -1, caption, static_cast<int>(sizeof kMainWindowCaption));
    return CreateWindowExW(0, kEditClassName, caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hInstance, nullptr);
}

// WM_DPICHANGED, which the platform's headers name only for newer systems.
const UINT kDpiChanged = 0x02E0;

LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MeasureFrame(hwnd);
    switch (message) {
    case WM_CREATE:
        if (OnCreate(hwnd) < 0) return -1;
        break;
    case WM_DESTROY:
        OnDestroy(hwnd);
        return 0;
    case WM_ACTIVATE:
        g_iCurEdit = EditSlotIndex(hwnd);
        PostToLiveEditWindows(WM_PAINT);
        break;
    case WM_PAINT:
        PaintEditWindow(hwnd);
        break;
    case WM_ERASEBKGND:
        EraseAroundImage(hwnd, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_COMMAND:
        OnCommand(hwnd, LOWORD(wParam));
        break;
    case kDpiChanged:
        OnDpiChanged(hwnd, LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_KEYDOWN:
        if (OnDrawKey(hwnd, wParam) || OnControlKey(hwnd, wParam)) return 0;
        break;
    case WM_CHAR:  // an input method's text comes here too, from the default processing of WM_IME_CHAR
        if (OnDrawChar(hwnd, wParam)) return 0;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_CAPTURECHANGED:
        if (OnDrawMouse(hwnd, message, wParam, lParam)) return 0;
        break;
    case WM_INITMENUPOPUP:
        UpdateUndoItems(hwnd);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
