#include "edit/Undo.h"

#include "edit/EditCommands.h"
#include "edit/EditWindow.h"
#include "image/GlobalsWin.h"

#include <cstring>
#include <utility>

namespace {

EditSlot* SlotOf(HWND hwnd) { return g_pEditSlots && IsWindow(hwnd) ? &g_pEditSlots[EditSlotIndex(hwnd)] : nullptr; }

// What a paint still has to do (a crop, a stretch, a new depth) is done first, so that the
// images hold the picture the window is about to show.
void ApplyPending(EditSlot& slot, HWND hwnd) {
    if (slot.m_bCropPending || slot.m_bStretchPending || slot.m_bRedraw || slot.m_iDepth != slot.m_iShownDepth)
        PaintEditWindow(hwnd);
}

bool SameBytes(const CDibBlock& a, const CDibBlock& b) {
    const DWORD size = DibBlockSize(a.Get());
    if (size != DibBlockSize(b.Get())) return false;
    const void* pa = DibLock(a.Get());
    const void* pb = DibLock(b.Get());
    const bool same = pa && pb && std::memcmp(pa, pb, size) == 0;
    DibUnlock(a.Get());
    DibUnlock(b.Get());
    return same;
}

// The slot's picture now. False when its blocks could not be made.
bool TakeStep(const EditSlot& slot, EditStep* step) {
    step->state.cx = slot.m_cx;
    step->state.cy = slot.m_cy;
    step->state.depth = slot.m_iDepth;
    step->state.palette = slot.m_bPalette;
    step->state.cropped = slot.m_bCropped;
    step->state.resized = slot.m_bResized;
    step->state.rcSel = slot.m_rcSel;
    step->state.cxNew = slot.m_cxNew;
    step->state.cyNew = slot.m_cyNew;
    step->state.stepMarkers = slot.m_nStepMarkers;
    if (slot.m_cx <= 0 || slot.m_cy <= 0) return true;  // an empty cut has no pixels to keep
    step->view = ReadSlotPixels(slot.m_hdcView, slot.m_cx, slot.m_cy);
    step->full = ReadSlotPixels(slot.m_hdcFull, slot.m_cx, slot.m_cy);
    if (!step->view || !step->full) return false;
    if (SameBytes(step->view, step->full)) step->full.Reset();  // at full depth both are one picture
    return true;
}

// The slot takes the step's picture and state; the window its size. False (nothing changed)
// when the bitmaps could not be made.
bool PutStep(EditSlot& slot, HWND hwnd, const EditStep& step) {
    const int w = step.state.cx, h = step.state.cy;
    CBitmapOwner view, full;
    if (step.view) {
        view = BitmapFromPixels(step.view, w, h);
        full = BitmapFromPixels(step.full ? step.full : step.view, w, h);
        if (!view || !full) return false;
    } else {  // an empty cut, made as the crop makes it
        view = CompatibleBitmap(g_hdcScreen, w, h);
        full = CompatibleBitmap(g_hdcScreen, w, h);
    }
    slot.m_hdcView.Put(std::move(view));
    slot.m_hdcFull.Put(std::move(full));
    slot.m_cx = w;
    slot.m_cy = h;
    slot.m_iDepth = slot.m_iShownDepth = step.state.depth;
    slot.m_bPalette = step.state.palette;
    slot.m_bCropped = step.state.cropped;
    slot.m_bResized = step.state.resized;
    slot.m_rcSel = step.state.rcSel;
    slot.m_cxNew = step.state.cxNew;
    slot.m_cyNew = step.state.cyNew;
    slot.m_nStepMarkers = step.state.stepMarkers;
    slot.m_bCropPending = slot.m_bStretchPending = slot.m_bRedraw = false;
    SetEditDepthCheckMarks(hwnd, slot.m_iDepth);
    SetWindowPos(hwnd, nullptr, 0, 0, w + g_cxEditFrame, h + g_cyEditFrame, SWP_NOMOVE | SWP_NOZORDER);
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

enum Direction { kBack, kForward };

// On a palette display a bitmap's pixels are indices that only the device reads back exactly:
// a step keeps the device's own bytes after the header, marked by this compression value.
const DWORD kDeviceBits = 0x56454454;

CDibBlock ReadDeviceBits(HDC source, HBITMAP bitmap, const BITMAP& bm) {
    const DWORD bytes = static_cast<DWORD>(bm.bmWidthBytes) * static_cast<DWORD>(bm.bmHeight);
    CDibBlock block(DibAlloc(sizeof(BITMAPINFOHEADER) + bytes));
    auto* header = static_cast<BITMAPINFOHEADER*>(DibLock(block.Get()));
    if (!header) return CDibBlock();
    DibInitHeader(header, bm.bmWidth, bm.bmHeight, bm.bmBitsPixel);
    header->biCompression = kDeviceBits;
    header->biSizeImage = bytes;
    {
        CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
        CSelectGuard selected(work, bitmap);
        BitBlt(work, 0, 0, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
    }
    const bool read = GetBitmapBits(bitmap, static_cast<LONG>(bytes), reinterpret_cast<BYTE*>(header) + sizeof *header) != 0;
    DibUnlock(block.Get());
    return read ? std::move(block) : CDibBlock();
}

void Step(HWND hwnd, Direction direction) {
    EditSlot* slot = SlotOf(hwnd);
    if (!slot) return;
    CEditHistory& history = slot->m_history;
    if (direction == kBack ? !history.CanUndo() : !history.CanRedo()) return;
    ApplyPending(*slot, hwnd);
    EditStep step;
    if (!TakeStep(*slot, &step)) {
        MessageBeep(MB_ICONEXCLAMATION);  // no memory for the picture now: it stays as it is
        return;
    }
    if (direction == kBack) history.Undo(&step);
    else history.Redo(&step);
    if (!PutStep(*slot, hwnd, step)) {
        // The step goes back where it was; the picture is unchanged.
        if (direction == kBack) history.Redo(&step);
        else history.Undo(&step);
        MessageBeep(MB_ICONEXCLAMATION);
    }
    UpdateUndoItems(hwnd);
}

}  // namespace

CDibBlock ReadSlotPixels(HDC source, int w, int h, int bitCount) {
    CDcOwner display = CDcOwner::Display();
    CBitmapOwner bitmap = CompatibleBitmap(display, w, h);
    BITMAP bm = {};
    if (!display || !bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return CDibBlock();
    if (bitCount == 0 && bm.bmBitsPixel < 16) return ReadDeviceBits(source, bitmap, bm);
    BITMAPINFOHEADER header;
    if (bitCount == 0) bitCount = bm.bmBitsPixel >= 16 ? 24 : 8;
    DibInitHeader(&header, w, h, static_cast<WORD>(bitCount));
    DWORD total = 0;
    if (!DibTotalSizeChecked(&header, &total)) return CDibBlock();
    CDibBlock block(DibAlloc(total));
    auto* info = static_cast<BITMAPINFO*>(DibLock(block.Get()));
    if (!info) return CDibBlock();
    std::memcpy(info, &header, sizeof header);
    const HPALETTE palette = g_bPaletteDevice ? g_hPalette.Get() : nullptr;
    CPaletteGuard inDisplay(display, palette, FALSE);
    inDisplay.Realize();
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

CBitmapOwner BitmapFromPixels(const CDibBlock& pixels, int w, int h) {
    auto* info = static_cast<BITMAPINFO*>(DibLock(pixels.Get()));
    if (!info) return CBitmapOwner();
    if (info->bmiHeader.biCompression == kDeviceBits) {
        CBitmapOwner bitmap = CompatibleBitmap(g_hdcScreen, w, h);
        if (bitmap) SetBitmapBits(bitmap, info->bmiHeader.biSizeImage, reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER));
        DibUnlock(pixels.Get());
        return bitmap;
    }
    CBitmapOwner bitmap = CompatibleBitmap(g_hdcScreen, w, h);
    if (bitmap) {
        CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
        CSelectGuard selected(work, bitmap);
        const HPALETTE palette = g_bPaletteDevice ? g_hPalette.Get() : nullptr;
        CPaletteGuard inWork(work, palette, FALSE);
        inWork.Realize();
        StretchDIBits(work, 0, 0, w, h, 0, 0, w, h, DibBits(&info->bmiHeader), info, DIB_RGB_COLORS, SRCCOPY);
    }
    DibUnlock(pixels.Get());
    return bitmap;
}

CEditChange::CEditChange(HWND hwnd) : m_hwnd(hwnd), m_slot(SlotOf(hwnd)) {
    if (!m_slot) return;
    ApplyPending(*m_slot, hwnd);
    m_taken = TakeStep(*m_slot, &m_before);
    m_hbmView = m_slot->m_hdcView.Bitmap();
}

void CEditChange::Commit() {
    if (!m_slot || !IsWindow(m_hwnd)) return;
    const bool changed = m_slot->m_hdcView.Bitmap() != m_hbmView || m_slot->m_bCropPending ||
                         m_slot->m_bStretchPending || m_slot->m_iDepth != m_before.state.depth;
    if (changed) CommitAlways();
}

void CEditChange::CommitAlways() {
    if (!m_slot || !IsWindow(m_hwnd)) return;
    // Without the picture it left the history could not lead back through this change: it
    // starts again from here, and the change itself goes on.
    if (m_taken) m_slot->m_history.Record(std::move(m_before));
    else m_slot->m_history.Clear();
    m_slot = nullptr;
    UpdateUndoItems(m_hwnd);
}

void CEditChange::Revert() {
    if (m_slot && m_taken && IsWindow(m_hwnd)) PutStep(*m_slot, m_hwnd, m_before);
    m_slot = nullptr;
}

void OnEditUndo(HWND hwnd) { Step(hwnd, kBack); }
void OnEditRedo(HWND hwnd) { Step(hwnd, kForward); }

void UpdateUndoItems(HWND hwnd) {
    const EditSlot* slot = SlotOf(hwnd);
    HMENU menu = GetMenu(hwnd);
    if (!slot || !menu) return;
    EnableMenuItem(menu, IDM_EDIT_UNDO, MF_BYCOMMAND | (slot->m_history.CanUndo() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, IDM_EDIT_REDO, MF_BYCOMMAND | (slot->m_history.CanRedo() ? MF_ENABLED : MF_GRAYED));
}
