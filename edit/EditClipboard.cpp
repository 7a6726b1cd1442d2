// CTRL+C in an edit window: the slot's picture goes to the clipboard as CF_DIB at the slot's
// depth, as its Save would hand it over.
#include "edit/EditCommands.h"

#include "edit/EditState.h"
#include "edit/EditWindow.h"
#include "image/DibClipboard.h"

bool OnEditCopy(HWND hwnd) {
    const int index = EditSlotIndex(hwnd);
    if (index < 0 || !g_pEditSlots) return false;
    const EditSlot& slot = g_pEditSlots[index];
    if (!slot.m_hdcView || slot.m_cx <= 0 || slot.m_cy <= 0) return false;
    const int depth = slot.m_iDepth == 4 || slot.m_iDepth == 8 || slot.m_iDepth == 16 ? slot.m_iDepth : 24;
    CDibBlock block = DibFromDc(slot.m_hdcView, slot.m_cx, slot.m_cy, depth);
    if (!block) return false;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
    const bool copied = CopyDibToClipboard(hwnd, header, DibBlockSize(block.Get()));
    DibUnlock(block.Get());
    return copied;
}
