// The Resize command: dialog 201 asks for a width and height, and the next paint stretches both
// of the slot's images to it.
#include "edit/EditCommands.h"

#include "base/DeskRules.h"
#include "base/Screen.h"
#include "capture/CaptureState.h"
#include "capture/Overlay.h"
#include "edit/EditWindow.h"
#include "image/Globals.h"
#include "image/GlobalsWin.h"

#include <cstdlib>
#include <utility>

namespace {


// The dialog's two number fields: an edit control of the system under a name of ours, since the
// program's own window class "Edit" (the edit windows) takes that name in the program's dialogs.
const char kNumberFieldClass[] = "TessaryNumberField";

// Digits as the user typed them: leading blanks and a sign accepted, up to the first non-digit;
// no digits give 0.
long FieldValue(HWND dialog, int id) {
    char text[45] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return std::strtol(text, nullptr, 10);
}

// The dialog works on the slot it was opened for (its initialisation value, kept in the
// dialog's user data): other edit windows stay usable while it is open and may become current.
INT_PTR CALLBACK ResizeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* slot = reinterpret_cast<EditSlot*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!slot) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        if (slot->m_bResizeFromSel) {
            // The selection is the capture's rectangle on the screen or a crop's in the picture,
            // which may reach past the desk's right or bottom edge: held as the hand-over holds it.
            NormalizeRectWithin(slot->m_rcSel, HandOverBounds(DesktopRect()));
            slot->m_cxNew = g_cxResized = slot->m_rcSel.right - slot->m_rcSel.left;
            slot->m_cyNew = g_cyResized = slot->m_rcSel.bottom - slot->m_rcSel.top;
            slot->m_bResizeFromSel = false;
            SetDlgItemInt(dialog, IDC_RESIZE_WIDTH, static_cast<UINT>(slot->m_cxNew), FALSE);
            SetDlgItemInt(dialog, IDC_RESIZE_HEIGHT, static_cast<UINT>(slot->m_cyNew), FALSE);
        } else {
            SetDlgItemInt(dialog, IDC_RESIZE_WIDTH, static_cast<UINT>(slot->m_cx), FALSE);
            SetDlgItemInt(dialog, IDC_RESIZE_HEIGHT, static_cast<UINT>(slot->m_cy), FALSE);
        }
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            long cx = FieldValue(dialog, IDC_RESIZE_WIDTH), cy = FieldValue(dialog, IDC_RESIZE_HEIGHT);
            slot->m_bStretchPending = true;
            slot->m_bResized = true;
            // At most the desktop's size: a picture of every monitor keeps its width.
            const RECT desk = DesktopRect();
            if (cx > RectWidth(desk)) cx = RectWidth(desk);
            if (cy > RectHeight(desk)) cy = RectHeight(desk);
            if (cx <= 0) cx = 1;
            if (cy <= 0) cy = 1;
            g_cxResized = static_cast<int>(cx);
            g_cyResized = static_cast<int>(cy);
            slot->m_cxNew = g_cxResized;
            slot->m_cyNew = g_cyResized;
            PostMessageA(GetWindow(dialog, GW_OWNER), WM_PAINT, 0, 0);  // its edit window
            if (CMainWindowHost* host = GetEditHost()) host->RequestRepaint();
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// image stretched from its w x h picture to W x H in mode, as a new bitmap that replaces the
// one it held.
void StretchSlotImage(CBitmapSlot& image, int w, int h, int W, int H, int mode) {
    CBitmapOwner stretched = CompatibleBitmap(g_hdcScreen, W, H);
    {
        CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
        CSelectGuard selected(work, stretched);
        if (mode) SetStretchBltMode(work, mode);
        StretchBlt(work, 0, 0, W, H, image, 0, 0, w, h, SRCCOPY);
    }
    image.Put(std::move(stretched));
}

}  // namespace

void RegisterNumberFieldClass(HINSTANCE hInstance) {
    WNDCLASSA wc = {};
    if (GetClassInfoA(hInstance, kNumberFieldClass, &wc)) return;
    if (!GetClassInfoA(nullptr, "Edit", &wc)) return;  // the system's edit control
    wc.hInstance = hInstance;
    wc.lpszClassName = kNumberFieldClass;
    RegisterClassA(&wc);
}

void OnEditResize(HWND hwnd) {
    if (!g_pEditSlots) return;
    EditSlot* slot = &g_pEditSlots[EditSlotIndex(hwnd)];
    const INT_PTR answer = DialogBoxParamA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)),
                                           MAKEINTRESOURCEA(IDD_RESIZE), hwnd, ResizeDlgProc,
                                           reinterpret_cast<LPARAM>(slot));
    slot->m_bRedraw = true;
    // Cancel changes nothing else: an earlier target applied again would size the window and
    // the next save by it, not by the picture that a crop or an Open has made since.
    if (answer != IDOK || !slot->m_bResized) return;
    g_cxResized = slot->m_cxNew;
    g_cyResized = slot->m_cyNew;
    if (CMainWindowHost* host = GetEditHost()) host->RequestRepaint();
    SetWindowPos(hwnd, nullptr, 0, 0, slot->m_cxNew + g_cxEditFrame, slot->m_cyNew + g_cyEditFrame,
                 SWP_NOMOVE | SWP_SHOWWINDOW);
    slot->m_bCropped = false;
    slot->m_bResized = true;
}

void ApplyStretch(EditSlot& slot, HDC hdcWindow) {
    const int w = slot.m_cx, h = slot.m_cy, W = slot.m_cxNew, H = slot.m_cyNew;
    // The view keeps what it shows (COLORONCOLOR drops pixels); the full image combines the
    // pixels it drops with AND, the device's default (BLACKONWHITE).
    StretchSlotImage(slot.m_hdcView, w, h, W, H, COLORONCOLOR);
    const HPALETTE palette = g_bPaletteDevice ? g_hPalette.Get() : nullptr;
    {
        CPaletteGuard inFull(slot.m_hdcFull, palette, FALSE);
        inFull.Realize();
    }
    StretchSlotImage(slot.m_hdcFull, w, h, W, H, 0);
    CPaletteGuard inFull(slot.m_hdcFull, palette, FALSE);
    CPaletteGuard inWindow(hdcWindow, palette, FALSE);
    inFull.Realize();
    inWindow.Realize();
    if (ConvertSlotImage(slot)) {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(DibLock(slot.m_conversion.Get()));
        StretchDIBits(hdcWindow, 0, 0, W, H, 0, 0, W, H, slot.m_lpBits, info, DIB_RGB_COLORS, SRCCOPY);
        DibUnlock(slot.m_conversion.Get());
    }
    slot.m_bRedraw = false;
    slot.m_iShownDepth = slot.m_iDepth;
    slot.m_cx = W;
    slot.m_cy = H;
    slot.m_rcSel = RECT{0, 0, W, H};
    slot.m_bCropped = false;
    slot.m_bStretchPending = false;
}
