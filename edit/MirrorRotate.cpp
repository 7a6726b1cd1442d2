// Mirror and Rotate: one of the slot's images read into a packed image, transformed in memory
// (image/Transform.cpp) and put into both images.
#include "edit/EditCommands.h"

#include "base/Screen.h"
#include "edit/EditWindow.h"
#include "image/GlobalsWin.h"
#include "image/PackedDib.h"
#include "image/Transform.h"

#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

// w x h pixels of source as a packed image of bitCount bits (0: the display's own depth, with
// 16 and above taken as 24).
CDibBlock ReadImage(HDC source, int w, int h, int bitCount) {
    CDcOwner display = CDcOwner::Display();
    CBitmapOwner bitmap = CompatibleBitmap(display, w, h);
    BITMAP bm = {};
    if (!display || !bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return CDibBlock();
    if (bitCount == 0) bitCount = bm.bmBitsPixel >= 16 ? 24 : bm.bmBitsPixel;
    BITMAPINFOHEADER header;
    DibInitHeader(&header, bm.bmWidth, bm.bmHeight, static_cast<WORD>(bitCount));
    DWORD total = 0;
    if (!DibTotalSizeChecked(&header, &total)) return CDibBlock();
    CDibBlock block(DibAlloc(total));
    auto* info = static_cast<BITMAPINFO*>(DibLock(block.Get()));
    if (!info) return CDibBlock();
    std::memcpy(info, &header, sizeof header);
    {
        CDcOwner work = CDcOwner::CompatibleWith(display);
        CSelectGuard selected(work, bitmap);
        BitBlt(work, 0, 0, w, h, source, 0, 0, SRCCOPY);
    }
    const bool read = GetDIBits(display, bitmap, 0, static_cast<UINT>(h), DibBits(&info->bmiHeader), info,
                                DIB_RGB_COLORS) != 0;
    DibUnlock(block.Get());
    return read ? std::move(block) : CDibBlock();
}

// The transformed picture goes into both images, which take its size.
void WriteResult(EditSlot& slot, const CDibBlock& result) {
    auto* info = static_cast<BITMAPINFO*>(DibLock(result.Get()));
    if (!info) return;
    const int w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
    for (CBitmapSlot* image : {&slot.m_hdcView, &slot.m_hdcFull}) {
        image->Put(CompatibleBitmap(g_hdcScreen, w, h));
        StretchDIBits(*image, 0, 0, w, h, 0, 0, w, h, DibBits(&info->bmiHeader), info, DIB_RGB_COLORS, SRCCOPY);
    }
    DibUnlock(result.Get());
}

void MirrorImage(EditSlot& slot, HDC source, int w, int h) {
    CDibBlock picture = ReadImage(source, w, h, 24);
    if (!picture) return;
    CDibBlock mirrored = MirrorDib(picture.Get());
    if (mirrored) WriteResult(slot, mirrored);
    InvalidateScreen();
}

void RotateImage90(EditSlot& slot, HDC source, int w, int h) {
    CDibBlock picture = ReadImage(source, w, h, slot.m_iDepth < 24 ? 24 : 0);
    if (!picture) return;
    CDibBlock rotated = RotateDib90(picture.Get());
    if (rotated) {
        WriteResult(slot, rotated);
        slot.m_cx = h;
        slot.m_cy = w;
        slot.m_cxNew = h;
        slot.m_cyNew = w;
    }
    InvalidateScreen();
}

}  // namespace

void OnEditMirror(HWND hwnd) {
    EditSlot* slot = CurrentEditSlot();
    if (!slot) return;
    MirrorImage(*slot, slot->m_hdcView, slot->m_cx, slot->m_cy);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

void OnEditRotate(HWND hwnd) {
    EditSlot* slot = CurrentEditSlot();
    if (!slot) return;
    // At 4 and 8 bits the reduced picture is the one turned; above, the full image keeps its colour.
    RotateImage90(*slot, slot->m_iDepth <= 8 ? slot->m_hdcView.Get() : slot->m_hdcFull.Get(), slot->m_cx, slot->m_cy);
    SetWindowPos(hwnd, nullptr, 0, 0, slot->m_cx + g_cxEditFrame, slot->m_cy + g_cyEditFrame,
                 SWP_NOMOVE | SWP_SHOWWINDOW);
}
