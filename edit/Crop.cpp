// The Crop command: a rectangle of the image picked with two clicks, drawn as the area
// selection's inverted band held inside the image, and the cut at the next paint.
#include "edit/EditCommands.h"

#include "base/Screen.h"
#include "capture/CaptureDriver.h"
#include "capture/CaptureRules.h"
#include "capture/CaptureState.h"
#include "capture/Overlay.h"
#include "edit/EditWindow.h"
#include "image/GlobalsWin.h"

#include <utility>

namespace {

// One step of the band: clamp to the image, store the selection, redraw band and label.
void UpdateCropBand(EditSlot& slot, HWND hwnd) {
    if (CMainWindowHost* host = GetEditHost()) host->SetMouseHook(false);
    CSelectionBand& band = g_selectionBand;
    if (band.m_bFirstStep) {
        SetRectEmpty(&band.m_rcLastBand);
        band.m_ptLastLabel = POINT{};
        band.m_sizeLastLabel = SIZE{};
        band.m_sizeLabel = SIZE{};  // the first label is centred as one of size 0, not as an earlier selection's
    }
    POINT cursor;
    if (GetCursorPos(&cursor)) {
        // Held inside the picture, which starts at the window's client origin; the selection is
        // kept in the picture's own coordinates.
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        const CropStep step = CropBandStep(band.m_ptAnchor, cursor, origin, slot.m_cx, slot.m_cy, DesktopRect());
        slot.m_rcSel = step.selection;
        if (!IsRectEmpty(&step.band)) band.Draw(step.band);
    }
    band.m_bFirstStep = false;
}

// Two clicks: the first sets the anchor, the second ends the selection. Mouse messages taken
// here are never dispatched; everything else waits until the selection ends.
void TrackCropSelection(EditSlot& slot, HWND hwnd) {
    int clicks = 0;
    bool started = false, finished = false;
    for (;;) {
        // Waits only when no mouse message is queued: WaitMessage sleeps until a message newer
        // than the last look arrives, so a click queued behind the move just taken would
        // otherwise wait for the next movement of the mouse.
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_LBUTTONDOWN) {
            started = true;
            if (++clicks == 2) {
                finished = true;
                clicks = 0;
            } else {
                GetCursorPos(&g_selectionBand.m_ptAnchor);
            }
        }
        if (started) UpdateCropBand(slot, hwnd);
        if (msg.message == WM_LBUTTONDOWN && finished) break;
    }
    InvalidateScreen();  // the repaints take band and label off the screen
    // The capture driver's screen timer: with no full-screen capture pending it takes nothing
    // and stops itself.
    if (CMainWindowHost* host = GetEditHost()) host->RestartScreenTimer(600);
    if (slot.m_bCropped) slot.m_bCropPending = true;
}

// Copies w x h of the slot's DC at (x, y) into a new bitmap that replaces the one it held.
void CutSlotImage(CBitmapSlot& image, int x, int y, int w, int h) {
    CBitmapOwner cut = CompatibleBitmap(g_hdcScreen, w, h);
    {
        CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
        CSelectGuard selected(work, cut);
        BitBlt(work, 0, 0, w, h, image, x, y, SRCCOPY);
    }
    image.Put(std::move(cut));
}

}  // namespace

void OnEditCrop(HWND hwnd) {
    g_bResizedImage = false;
    if (EditSlot* current = CurrentEditSlot()) current->m_bRedraw = true;
    g_iCurEdit = EditSlotIndex(hwnd);
    EditSlot& slot = g_pEditSlots[g_iCurEdit];
    g_selectionBand.m_bFirstStep = true;
    slot.m_bCropped = true;
    TrackCropSelection(slot, hwnd);
    slot.m_cx = slot.m_rcSel.right - slot.m_rcSel.left;
    slot.m_cy = slot.m_rcSel.bottom - slot.m_rcSel.top;
    SetWindowPos(hwnd, nullptr, 0, 0, slot.m_cx + g_cxEditFrame, slot.m_cy + g_cyEditFrame, SWP_NOMOVE);
    slot.m_bCropPending = true;
}

void ApplyCrop(EditSlot& slot) {
    CutSlotImage(slot.m_hdcView, slot.m_rcSel.left, slot.m_rcSel.top, slot.m_cx, slot.m_cy);
    CutSlotImage(slot.m_hdcFull, slot.m_rcSel.left, slot.m_rcSel.top, slot.m_cx, slot.m_cy);
    slot.m_bCropPending = false;
    InvalidateScreen();
}
