// CTRL+C in an edit window: the slot's picture goes to the clipboard as CF_DIB at the slot's
// depth, as its Save would hand it over. The same picture is what the window's Print prints.
#include "edit/EditCommands.h"

#include "edit/EditState.h"
#include "edit/EditWindow.h"
#include "image/DibClipboard.h"

CDibBlock EditWindowPicture(HWND hwnd) {
    if (!g_pEditSlots || !hwnd || !IsWindow(hwnd)) return CDibBlock();
    const int index = EditSlotIndex(hwnd);
    EditSlot& slot = g_pEditSlots[index];
    if (slot.m_hwndEdit != hwnd) return CDibBlock();  // not an edit window of ours
    // A crop, stretch or depth still waiting for the paint is made first: the picture is the one
    // the window is about to show.
    if (slot.m_bCropPending || slot.m_bStretchPending || slot.m_bRedraw || slot.m_iDepth != slot.m_iShownDepth)
        PaintEditWindow(hwnd);
    if (!slot.m_hdcView || slot.m_cx <= 0 || slot.m_cy <= 0) return CDibBlock();
    const int depth = slot.m_iDepth == 4 || slot.m_iDepth == 8 || slot.m_iDepth == 16 ? slot.m_iDepth : 24;
    return DibFromDc(slot.m_hdcView, slot.m_cx, slot.m_cy, depth);
}

bool OnEditCopy(HWND hwnd) {
    CDibBlock block = EditWindowPicture(hwnd);
    if (!block) return false;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
    const bool copied = CopyDibToClipboard(hwnd, header, DibBlockSize(block.Get()));
    DibUnlock(block.Get());
    return copied;
}
