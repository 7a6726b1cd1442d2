#include "edit/DrawTools.h"

#include "edit/EditCommands.h"
#include "edit/EditWindow.h"
#include "edit/Undo.h"
#include "image/GlobalsWin.h"
#include "image/Pixelate.h"
#include "image/ScreenConvert.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

enum Tool { kNoTool, kPixelate };

struct ToolState {
    Tool tool = kNoTool;
    bool dragging = false;
    POINT anchor{};
    RECT band{};       // the band on the screen now (empty: none)
};
ToolState s_tools[kEditWindows];

struct ToolItem {
    WORD id;
    Tool tool;
    WPARAM key;  // the key that chooses it
};
const ToolItem kToolItems[] = {
    {IDM_DRAW_NONE, kNoTool, 'N'},
    {IDM_DRAW_PIXELATE, kPixelate, 'X'},
};

int SlotIndex(HWND hwnd) { return EditSlotIndex(hwnd); }

EditSlot* SlotOf(HWND hwnd) { return g_pEditSlots && IsWindow(hwnd) ? &g_pEditSlots[SlotIndex(hwnd)] : nullptr; }

void Choose(HWND hwnd, Tool tool) {
    s_tools[SlotIndex(hwnd)].tool = tool;
    if (HMENU menu = GetMenu(hwnd))
        for (const ToolItem& item : kToolItems)
            CheckMenuItem(menu, item.id, MF_BYCOMMAND | (item.tool == tool ? MF_CHECKED : MF_UNCHECKED));
}

// The point held inside the picture.
POINT Held(const EditSlot& slot, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    return POINT{std::min(std::max(x, 0), slot.m_cx), std::min(std::max(y, 0), slot.m_cy)};
}

RECT Ordered(POINT a, POINT b) { return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}; }

// The band's four one-pixel lines inverted in the window: drawn once it shows, again it goes.
void InvertBand(HWND hwnd, const RECT& rc) {
    if (IsRectEmpty(&rc)) return;
    CWindowDcOwner dc(hwnd, CWindowDcOwner::Client);
    if (!dc.Get()) return;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    PatBlt(dc, rc.left, rc.top, w, 1, DSTINVERT);
    if (h > 1) PatBlt(dc, rc.left, rc.bottom - 1, w, 1, DSTINVERT);
    if (h > 2) {
        PatBlt(dc, rc.left, rc.top + 1, 1, h - 2, DSTINVERT);
        if (w > 1) PatBlt(dc, rc.right - 1, rc.top + 1, 1, h - 2, DSTINVERT);
    }
}

void MoveBand(HWND hwnd, ToolState& state, const RECT& to) {
    InvertBand(hwnd, state.band);
    state.band = to;
    InvertBand(hwnd, state.band);
}

// The drag ends: the band goes, the mouse is let go.
void EndDrag(HWND hwnd, ToolState& state) {
    MoveBand(hwnd, state, RECT{});
    state.dragging = false;
    if (GetCapture() == hwnd) ReleaseCapture();
}

void Finish(HWND hwnd, ToolState& state, POINT end) {
    const RECT area = Ordered(state.anchor, end);
    EndDrag(hwnd, state);
    switch (state.tool) {
    case kPixelate: PixelateEditArea(hwnd, area); break;
    default: break;
    }
}

}  // namespace

void ResetDrawTools(int n) {
    if (n >= 0 && n < kEditWindows) s_tools[n] = ToolState{};
}

bool OnDrawCommand(HWND hwnd, WORD id) {
    for (const ToolItem& item : kToolItems)
        if (item.id == id) {
            Choose(hwnd, item.tool);
            return true;
        }
    return false;
}

bool OnDrawMouse(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    EditSlot* slot = SlotOf(hwnd);
    if (!slot) return false;
    ToolState& state = s_tools[SlotIndex(hwnd)];
    switch (message) {
    case WM_LBUTTONDOWN:
        if (state.tool == kNoTool || state.dragging) return false;
        state.dragging = true;
        state.anchor = Held(*slot, lParam);
        state.band = RECT{};
        SetCapture(hwnd);
        return true;
    case WM_MOUSEMOVE:
        if (!state.dragging) return false;
        MoveBand(hwnd, state, Ordered(state.anchor, Held(*slot, lParam)));
        return true;
    case WM_LBUTTONUP:
        if (!state.dragging) return false;
        Finish(hwnd, state, Held(*slot, lParam));
        return true;
    case WM_CAPTURECHANGED:
        // Taken by another window (a menu, a dialog): the drag is dropped.
        if (!state.dragging || reinterpret_cast<HWND>(lParam) == hwnd) return false;
        state.dragging = false;
        MoveBand(hwnd, state, RECT{});
        return true;
    default:
        return false;
    }
}

bool OnDrawKey(HWND hwnd, WPARAM key) {
    if (!g_pEditSlots || !IsWindow(hwnd)) return false;
    ToolState& state = s_tools[SlotIndex(hwnd)];
    if (state.dragging) {
        if (key == VK_ESCAPE) EndDrag(hwnd, state);  // the picture stays as it was
        return true;
    }
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    for (const ToolItem& item : kToolItems)
        if (item.key == key) {
            Choose(hwnd, item.tool);
            return true;
        }
    return false;
}

bool PixelateEditArea(HWND hwnd, RECT area) {
    EditSlot* slot = SlotOf(hwnd);
    if (!slot || slot->m_cx <= 0 || slot->m_cy <= 0) return false;
    const RECT grown = PixelateArea(area, slot->m_cx, slot->m_cy);
    if (IsRectEmpty(&grown)) return false;
    CEditChange change(hwnd);
    const int w = slot->m_cx, h = slot->m_cy;
    // The full image's pixels averaged; the view takes the same area converted at the slot's
    // depth, as a change of depth would show it.
    CDibBlock full = ReadSlotPixels(slot->m_hdcFull, w, h, 24);
    if (!full || !PixelateDib(full.Get(), grown)) return false;
    CBitmapOwner fullBitmap = BitmapFromPixels(full, w, h);
    CBitmapOwner shown = CompatibleBitmap(g_hdcScreen, w, h);
    if (!fullBitmap || !shown) return false;
    slot->m_hdcFull.Put(std::move(fullBitmap));
    const HPALETTE palette = g_bPaletteDevice ? g_hPalette.Get() : nullptr;
    {
        CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
        CSelectGuard selected(work, shown);
        CPaletteGuard inWork(work, palette, FALSE);
        inWork.Realize();
        CPaletteGuard inFull(slot->m_hdcFull, palette, FALSE);
        inFull.Realize();
        if (ConvertSlotImage(*slot)) {
            const auto* info = reinterpret_cast<const BITMAPINFO*>(DibLock(slot->m_conversion.Get()));
            StretchDIBits(work, 0, 0, w, h, 0, 0, w, h, slot->m_lpBits, info, DIB_RGB_COLORS, SRCCOPY);
            DibUnlock(slot->m_conversion.Get());
        } else {
            BitBlt(work, 0, 0, w, h, slot->m_hdcFull, 0, 0, SRCCOPY);
        }
        CPaletteGuard inView(slot->m_hdcView, palette, FALSE);
        inView.Realize();
        BitBlt(slot->m_hdcView, grown.left, grown.top, grown.right - grown.left, grown.bottom - grown.top, work,
               grown.left, grown.top, SRCCOPY);
    }
    change.CommitAlways();
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}
