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

RECT PictureRect(const EditSlot& slot) { return RECT{0, 0, slot.m_cx, slot.m_cy}; }

int Width(const RECT& rc) { return rc.right - rc.left; }
int Height(const RECT& rc) { return rc.bottom - rc.top; }

// The slot's picture now: the whole, or the pixels of area. False when its blocks could not be
// made.
bool TakeStep(const EditSlot& slot, bool whole, const RECT& area, EditStep* step) {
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
    step->whole = whole;
    step->area = whole ? PictureRect(slot) : area;
    step->view.Reset();
    step->full.Reset();
    if (IsRectEmpty(&step->area)) return true;  // an empty cut, or a drawing beside the picture: no pixels to keep
    step->view = ReadSlotArea(slot.m_hdcView, step->area);
    step->full = ReadSlotArea(slot.m_hdcFull, step->area);
    if (!step->view || !step->full) return false;
    if (SameBytes(step->view, step->full)) step->full.Reset();  // at full depth both are one picture
    return true;
}

void PutState(EditSlot& slot, const EditStepState& state) {
    slot.m_cx = state.cx;
    slot.m_cy = state.cy;
    slot.m_iDepth = slot.m_iShownDepth = state.depth;
    slot.m_bPalette = state.palette;
    slot.m_bCropped = state.cropped;
    slot.m_bResized = state.resized;
    slot.m_rcSel = state.rcSel;
    slot.m_cxNew = state.cxNew;
    slot.m_cyNew = state.cyNew;
    slot.m_nStepMarkers = state.stepMarkers;
    slot.m_bCropPending = slot.m_bStretchPending = slot.m_bRedraw = false;
}

// The bitmap's w x h pixels into target at (x, y).
void CopyInto(HDC target, int x, int y, int w, int h, HBITMAP bitmap) {
    CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
    CSelectGuard selected(work, bitmap);
    BitBlt(target, x, y, w, h, work, 0, 0, SRCCOPY);
}

// The block of base (the pixels of baseArea) with the block of piece (the pixels of pieceArea)
// put over it where they meet; the part of area that both cover. Empty when it cannot be made.
CDibBlock Combined(const CDibBlock& base, const RECT& baseArea, const CDibBlock* piece, const RECT& pieceArea,
                   const RECT& area) {
    CBitmapOwner canvas = BitmapFromPixels(base, Width(baseArea), Height(baseArea));
    if (!canvas) return CDibBlock();
    CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
    CSelectGuard selected(work, canvas);
    if (piece) {
        CBitmapOwner over = BitmapFromPixels(*piece, Width(pieceArea), Height(pieceArea));
        if (!over) return CDibBlock();
        CopyInto(work, pieceArea.left - baseArea.left, pieceArea.top - baseArea.top, Width(pieceArea), Height(pieceArea), over);
    }
    const RECT inCanvas = {area.left - baseArea.left, area.top - baseArea.top, area.right - baseArea.left,
                           area.bottom - baseArea.top};
    return ReadSlotArea(work, inCanvas);
}

// The slot takes the step's picture and state; the window its size. False (nothing changed)
// when the bitmaps could not be made.
bool PutStep(EditSlot& slot, HWND hwnd, const EditStep& step) {
    if (!step.whole) {
        // The pixels go back in place; the rest of the picture, and its size, stay.
        const RECT& a = step.area;
        if (step.view) {
            CBitmapOwner view = BitmapFromPixels(step.view, Width(a), Height(a));
            CBitmapOwner full = step.full ? BitmapFromPixels(step.full, Width(a), Height(a)) : CBitmapOwner();
            if (!view || (step.full && !full)) return false;
            CopyInto(slot.m_hdcView, a.left, a.top, Width(a), Height(a), view);
            CopyInto(slot.m_hdcFull, a.left, a.top, Width(a), Height(a), full ? full.Get() : view.Get());
        }
        PutState(slot, step.state);
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }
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
    PutState(slot, step.state);
    SetEditDepthCheckMarks(hwnd, slot.m_iDepth);
    SetWindowPos(hwnd, nullptr, 0, 0, w + g_cxEditFrame, h + g_cyEditFrame, SWP_NOMOVE | SWP_NOZORDER);
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

enum Direction { kBack, kForward };

// On a palette display a bitmap's pixels are indices that only the device reads back exactly:
// a step keeps the device's own bytes after the header, marked by this compression value.
const DWORD kDeviceBits = 0x56454454;

CDibBlock ReadDeviceBits(HDC source, const RECT& area, HBITMAP bitmap, const BITMAP& bm) {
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
        BitBlt(work, 0, 0, bm.bmWidth, bm.bmHeight, source, area.left, area.top, SRCCOPY);
    }
    const bool read = GetBitmapBits(bitmap, static_cast<LONG>(bytes), reinterpret_cast<BYTE*>(header) + sizeof *header) != 0;
    DibUnlock(block.Get());
    return read ? std::move(block) : CDibBlock();
}

void Step(HWND hwnd, Direction direction) {
    EditSlot* slot = SlotOf(hwnd);
    if (!slot) return;
    CEditHistory& history = slot->m_history;
    const bool back = direction == kBack;
    if (back ? !history.CanUndo() : !history.CanRedo()) return;
    ApplyPending(*slot, hwnd);
    const EditStep& next = *(back ? history.NextUndo() : history.NextRedo());
    EditStep step;
    const bool kept = TakeStep(*slot, next.whole, next.area, &step);
    if (!kept) {
        // No memory for the picture now. Undo goes back all the same, giving up the way forward;
        // redo would give up every way back, so the picture stays.
        if (!back) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        step = EditStep();
    }
    if (back) history.Undo(&step, kept);
    else history.Redo(&step);
    if (!PutStep(*slot, hwnd, step)) {
        // The step goes back where it was; the picture is unchanged.
        if (!kept) history.Record(std::move(step));
        else if (back) history.Redo(&step);
        else history.Undo(&step);
        MessageBeep(MB_ICONEXCLAMATION);
    }
    UpdateUndoItems(hwnd);
}

}  // namespace

CDibBlock ReadSlotPixels(HDC source, int w, int h, int bitCount) { return ReadSlotArea(source, RECT{0, 0, w, h}, bitCount); }

CDibBlock ReadSlotArea(HDC source, const RECT& area, int bitCount) {
    const int w = Width(area), h = Height(area);
    if (w <= 0 || h <= 0) return CDibBlock();
    CDcOwner display = CDcOwner::Display();
    CBitmapOwner bitmap = CompatibleBitmap(display, w, h);
    BITMAP bm = {};
    if (!display || !bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return CDibBlock();
    if (bitCount == 0 && bm.bmBitsPixel < 16) return ReadDeviceBits(source, area, bitmap, bm);
    if (bitCount == 0) bitCount = bm.bmBitsPixel >= 16 ? 24 : 8;
    CDibBlock block = NewStepBlock(w, h, static_cast<WORD>(bitCount));
    auto* info = static_cast<BITMAPINFO*>(DibLock(block.Get()));
    if (!info) return CDibBlock();
    const HPALETTE palette = g_bPaletteDevice ? g_hPalette.Get() : nullptr;
    CPaletteGuard inDisplay(display, palette, FALSE);
    inDisplay.Realize();
    {
        CDcOwner work = CDcOwner::CompatibleWith(display);
        CSelectGuard selected(work, bitmap);
        BitBlt(work, 0, 0, w, h, source, area.left, area.top, SRCCOPY);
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
    m_taken = TakeStep(*m_slot, true, RECT{}, &m_before);
    m_hbmView = m_slot->m_hdcView.Bitmap();
}

CEditChange::CEditChange(HWND hwnd, const RECT& area) : m_hwnd(hwnd), m_slot(SlotOf(hwnd)) {
    if (!m_slot) return;
    ApplyPending(*m_slot, hwnd);
    const RECT picture = PictureRect(*m_slot);
    IntersectRect(&m_used, &area, &picture);
    m_taken = TakeStep(*m_slot, false, m_used, &m_before);
    m_hbmView = m_slot->m_hdcView.Bitmap();
}

void CEditChange::Cover(const RECT& area) {
    if (!m_slot || !m_taken || m_before.whole || !IsWindow(m_hwnd)) return;
    const RECT picture = PictureRect(*m_slot);
    RECT wanted;
    if (!IntersectRect(&wanted, &area, &picture)) return;
    UnionRect(&m_used, &m_used, &wanted);
    const RECT& kept = m_before.area;
    const bool none = IsRectEmpty(&kept) != FALSE;
    if (!none && wanted.left >= kept.left && wanted.top >= kept.top && wanted.right <= kept.right &&
        wanted.bottom <= kept.bottom)
        return;
    const RECT wider = WidenStrokeArea(kept, wanted, picture);
    // The present pixels of the wider place, with the kept ones over them where the stroke has
    // drawn already (it has drawn nowhere else).
    EditStep step;
    bool made = TakeStep(*m_slot, false, wider, &step);
    if (made && m_before.view) {
        const bool both = step.full || m_before.full;
        CDibBlock view = Combined(step.view, wider, &m_before.view, kept, wider);
        CDibBlock full;
        if (both) full = Combined(step.full ? step.full : step.view, wider, m_before.full ? &m_before.full : &m_before.view, kept, wider);
        made = view && (!both || full);
        step.view = std::move(view);
        step.full = both && !SameBytes(step.view, full) ? std::move(full) : CDibBlock();
    }
    step.state = m_before.state;
    if (made) {
        m_before = std::move(step);
    } else {
        m_taken = false;
        m_before = EditStep();
    }
}

void CEditChange::Commit() {
    if (!m_slot || !IsWindow(m_hwnd)) return;
    const bool changed = m_slot->m_hdcView.Bitmap() != m_hbmView || m_slot->m_bCropPending ||
                         m_slot->m_bStretchPending || m_slot->m_iDepth != m_before.state.depth;
    if (changed) CommitAlways();
}

void CEditChange::CommitAlways() {
    if (!m_slot || !IsWindow(m_hwnd)) return;
    EditSlot* slot = m_slot;
    m_slot = nullptr;
    if (!m_before.whole && IsRectEmpty(&m_used)) return;  // drawn beside the picture: nothing changed
    if (m_taken && !m_before.whole && !EqualRect(&m_used, &m_before.area) && m_before.view) {
        // A stroke's kept pixels ran ahead of it: the step keeps only what it covered, when the
        // memory for the cut is there.
        EditStep cut;
        cut.whole = false;
        cut.area = m_used;
        cut.state = m_before.state;
        cut.view = Combined(m_before.view, m_before.area, nullptr, RECT{}, m_used);
        if (m_before.full) cut.full = Combined(m_before.full, m_before.area, nullptr, RECT{}, m_used);
        if (cut.view && (!m_before.full || cut.full)) m_before = std::move(cut);
    }
    // Without the picture it left the history could not lead back through this change: it
    // starts again from here, and the change itself goes on.
    if (m_taken) slot->m_history.Record(std::move(m_before));
    else slot->m_history.Clear();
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
