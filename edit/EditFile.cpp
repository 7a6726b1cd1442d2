// The edit window's File menu: Open replaces the slot's image with a BMP or PNG file; Save hands the
// image to the main window, which saves it with its own Save command; Print asks the main
// window to print its own image.
#include "edit/EditCommands.h"

#include "base/ClickSound.h"
#include "base/Messages.h"
#include "capture/CaptureState.h"
#include "edit/EditWindow.h"
#include "image/BmpOpen.h"
#include "image/Dib.h"
#include "image/PngOpen.h"
#include "image/Globals.h"
#include "image/GlobalsWin.h"

#include <initializer_list>
#include <string>
#include <utility>

void OnEditOpen(HWND hwnd) {
    PlayClickSound();
    std::string path;
    CMainWindowHost* host = GetEditHost();
    if (!host || !host->RunOpenDialog(&path)) return;
    CDibBlock block = OpenImageFile(path);
    if (!block) return;  // the user has been told why; the slot is unchanged
    if (!g_pEditSlots || !IsWindow(hwnd)) return;
    // The file dialog has no owner: another edit window may have been activated meanwhile.
    g_iCurEdit = EditSlotIndex(hwnd);
    EditSlot* slot = CurrentEditSlot();
    const auto* info = static_cast<const BITMAPINFO*>(DibLock(block.Get()));
    const int w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
    // Both bitmaps are made before anything changes: a picture too large for the display's
    // memory leaves the slot, its picture and its window as they were.
    CBitmapOwner view = CompatibleBitmap(g_hdcScreen, w, h);
    CBitmapOwner full = CompatibleBitmap(g_hdcScreen, w, h);
    if (!view || !full) {
        DibUnlock(block.Get());
        ShowMessage(MessageOwner::App, kPictureTooLargeText, "", MB_OK);
        return;
    }
    slot->m_hdcView.Put(std::move(view));
    slot->m_hdcFull.Put(std::move(full));
    for (CBitmapSlot* image : {&slot->m_hdcView, &slot->m_hdcFull}) {
        SetStretchBltMode(*image, COLORONCOLOR);
        StretchDIBits(*image, 0, 0, w, h, 0, 0, w, h, DibBits(&info->bmiHeader), info, DIB_RGB_COLORS, SRCCOPY);
    }
    DibUnlock(block.Get());
    slot->m_cx = w;
    slot->m_cy = h;
    // The opened file starts the slot afresh: no resize target, crop or selection of the
    // picture before it stays to size the next paint or save, and step markers count from 1.
    // The history keeps them, so that Undo of the Open brings them back.
    slot->m_rcSel = RECT{0, 0, w, h};
    slot->m_bCropped = slot->m_bCropPending = false;
    slot->m_bResized = slot->m_bStretchPending = false;
    slot->m_cxNew = slot->m_cyNew = 0;
    slot->m_nStepMarkers = 0;
    SetWindowPos(hwnd, nullptr, 0, 0, w + g_cxEditFrame, h + g_cyEditFrame, SWP_NOMOVE);
}

void OnEditSave(bool bQuick) {
    EditSlot* slot = CurrentEditSlot();
    CMainWindowHost* host = GetEditHost();
    if (!slot || !host) return;
    g_bResizedImage = slot->m_bResized;
    g_iColorDepth = slot->m_iDepth;
    host->CheckDepth(slot->m_iDepth);
    g_cxDraw = slot->m_cx;
    g_cyDraw = slot->m_cy;
    if (bQuick) host->RequestQuickSave();
    else host->RequestSave();
}

void OnEditPrint(HWND hwnd) {
    // The window goes with the request: the print's dialogs are its own.
    if (CMainWindowHost* host = GetEditHost()) host->RequestPrint(hwnd);
}
