// Edit window painting and the colour-depth commands. The full image never loses colour: a
// change of depth converts it afresh and the result becomes the view image, which is what the
// window shows.
#include "edit/EditCommands.h"

#include "base/Screen.h"
#include "edit/EditWindow.h"
#include "image/Globals.h"
#include "image/GlobalsWin.h"
#include "image/ScreenConvert.h"

namespace {

struct DepthItem {
    WORD id;
    int depth;
    bool palette;
};
const DepthItem kDepthItems[] = {
    {IDM_EDIT_DEPTH_4, 4, true},
    {IDM_EDIT_DEPTH_8, 8, true},
    {IDM_EDIT_DEPTH_16, 16, false},
    {IDM_EDIT_DEPTH_24, 24, false},
};

}  // namespace

bool ConvertSlotImage(EditSlot& slot) {
    slot.m_conversion = ConvertDcToBlock(slot.m_hdcFull, slot.m_iDepth);
    slot.m_lpBits = nullptr;
    if (!slot.m_conversion) return false;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(slot.m_conversion.Get()));
    DibUnlock(slot.m_conversion.Get());  // the block keeps the lock it was made with
    slot.m_lpBits = DibBits(header);
    return true;
}

void PaintEditWindow(HWND hwnd) {
    if (!g_pEditSlots) return;
    EditSlot& slot = g_pEditSlots[EditSlotIndex(hwnd)];
    CWindowDcOwner window(hwnd, CWindowDcOwner::Client);
    if (!window.Get()) return;
    if (slot.m_bCropPending) ApplyCrop(slot);
    if (slot.m_bStretchPending) {
        ApplyStretch(slot, window);
        return;
    }
    // On a palette display the shared palette maps both DCs while the picture moves.
    const HPALETTE palette = g_bPaletteDevice ? g_hPalette.Get() : nullptr;
    CPaletteGuard inView(slot.m_hdcView, palette, FALSE);
    CPaletteGuard inWindow(window, palette, FALSE);
    if (slot.m_iDepth == slot.m_iShownDepth && !slot.m_bRedraw) {
        inView.Realize();
        inWindow.Realize();
        BitBlt(window, 0, 0, slot.m_cx, slot.m_cy, slot.m_hdcView, 0, 0, SRCCOPY);
        return;
    }
    slot.m_bRedraw = false;
    CPaletteGuard inFull(slot.m_hdcFull, palette, FALSE);
    inFull.Realize();
    inView.Realize();
    inWindow.Realize();
    if (ConvertSlotImage(slot)) {
        // The converted picture goes into the view image, then to the window: the view holds
        // exactly what the window shows, also where the window is covered.
        const auto* info = reinterpret_cast<const BITMAPINFO*>(DibLock(slot.m_conversion.Get()));
        StretchDIBits(slot.m_hdcView, 0, 0, slot.m_cx, slot.m_cy, 0, 0, slot.m_cx, slot.m_cy, slot.m_lpBits, info,
                      DIB_RGB_COLORS, SRCCOPY);
        DibUnlock(slot.m_conversion.Get());
    }
    slot.m_iShownDepth = slot.m_iDepth;
    BitBlt(window, 0, 0, slot.m_cx, slot.m_cy, slot.m_hdcView, 0, 0, SRCCOPY);
}

void OnEditDepthCommand(HWND hwnd, WORD id) {
    EditSlot* slot = CurrentEditSlot();
    if (!slot) return;
    for (const DepthItem& item : kDepthItems) {
        if (item.id != id) continue;
        SetEditDepthCheckMarks(hwnd, item.depth);
        slot->m_iShownDepth = slot->m_iDepth;
        slot->m_bPalette = item.palette;
        slot->m_iDepth = item.depth;
        slot->m_bRedraw = true;
        InvalidateScreen();
        return;
    }
}
