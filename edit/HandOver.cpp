#include "edit/HandOver.h"

#include "base/Messages.h"
#include "base/Screen.h"
#include "capture/CaptureDriver.h"
#include "capture/CaptureRules.h"
#include "capture/CaptureState.h"
#include "edit/EditState.h"
#include "edit/EditWindow.h"
#include "image/CurrentImageWin.h"
#include "image/DibPalette.h"
#include "image/Globals.h"
#include "image/GlobalsWin.h"
#include "image/PackedDib.h"
#include "image/ScreenConvert.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

// The hand-over's memory could not be made: the program ends, and with it the edit window.
BOOL FailFatally(bool bAlsoEditWindow) {
    g_bSplash = true;
    if (CMainWindowHost* host = GetEditHost()) host->OnFatalFailure(bAlsoEditWindow);
    return FALSE;
}

// A block of header and colour table for w x h at bits, grown to hold the pixels too.
CDibBlock MakeImageBlock(int w, int h, WORD bits, BITMAPINFOHEADER* header) {
    DibInitHeader(header, w, h, bits);
    DWORD total = 0;
    if (!DibTotalSizeChecked(header, &total)) return CDibBlock();
    CDibBlock block(DibAlloc(sizeof(BITMAPINFOHEADER) + DibColorTableSize(header)));
    if (!block) return CDibBlock();
    std::memcpy(DibLock(block.Get()), header, sizeof *header);
    DibUnlock(block.Get());
    if (DibHandle grown = DibReAlloc(block.Get(), total)) {
        block.Release();
        block.Reset(grown);
        return block;
    }
    return CDibBlock();
}

}  // namespace

bool CurrentEditSlotResized() {
    const EditSlot* slot = CurrentEditSlot();
    return slot && slot->m_bResized;
}

BOOL HandOverEditImage(RECT rcSel, HDC hdcView, int) {
    EditSlot* slot = CurrentEditSlot();
    if (!slot) return FALSE;
    EditSlot& s = *slot;
    const int rememberedDepth = g_iColorDepth;
    ClipRectToDesk(rcSel, HandOverBounds(DesktopRect()));

    const bool resized = s.m_bResized && !g_bFromCaptureCommand;
    int bw = s.m_cx, bh = s.m_cy;
    if (resized && s.m_bCropped) {
        bw = rcSel.right - rcSel.left;
        bh = rcSel.bottom - rcSel.top;
    } else if (resized) {
        bw = s.m_cxNew;
        bh = s.m_cyNew;
    }
    int depth = g_iColorDepth;
    if (depth == 16 || depth > 24) depth = 24;
    if (s.m_bPalette || g_bGifBusy) depth = 8;

    // Every picture of the hand-over is made while the current image is still whole: when the
    // memory left cannot hold them all, the user is told and the current image stays.
    CBitmapOwner capture = CompatibleBitmap(g_hdcScreen, bw, bh);
    BITMAP bm = {};
    const bool measured = capture && GetObjectA(capture.Get(), sizeof bm, &bm);
    const int w = measured ? bm.bmWidth : bw, h = measured ? bm.bmHeight : bh;
    BITMAPINFOHEADER header, full;
    CDibBlock image = measured ? MakeImageBlock(w, h, static_cast<WORD>(depth), &header) : CDibBlock();
    CDibBlock fullBlock = image ? MakeImageBlock(w, h, 24, &full) : CDibBlock();
    CBitmapOwner forImage = CompatibleBitmap(g_hdcScreen, w, h);
    CBitmapOwner forImage2 = CompatibleBitmap(g_hdcScreen, s.m_cx, s.m_cy);
    CBitmapOwner copy = CompatibleBitmap(g_hdcScreen, w, h);
    if (!fullBlock || !forImage || !forImage2 || !copy) {
        const std::string text = "Not enough memory to save " + std::to_string(bw) + " x " + std::to_string(bh) + " pixels.";
        ShowMessage(MessageOwner::App, text.c_str(), "", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    if (resized) {
        g_cxResized = s.m_bCropped ? s.m_cx : bw;
        g_cyResized = s.m_bCropped ? s.m_cy : bh;
    }
    g_bResizedImage = resized;

    CDcOwner display = CDcOwner::Display();
    CPaletteOwner systemCopy = BeginCaptureImage(display);
    CPaletteGuard displayPalette(display, systemCopy, FALSE);
    displayPalette.Realize();
    if (CMainWindowHost* host = GetEditHost()) host->StopWindowTracking();

    const HBITMAP captureBitmap = capture.Get();
    g_hdcCapture.Put(std::move(capture));
    BitBlt(g_hdcCapture, 0, 0, s.m_cx, s.m_cy, hdcView, 0, 0, SRCCOPY);
    g_hdcImage2.Put(std::move(forImage2));
    BitBlt(g_hdcImage2, 0, 0, s.m_cx, s.m_cy, s.m_hdcFull, 0, 0, SRCCOPY);
    // The rectangle keeps the selection's place but takes the picture's size: after a rotation
    // or an Open the selection still has the size of the picture before, and the next edit
    // window copies the current image by this rectangle's size.
    RECT taken = s.m_rcSel;
    taken.right = taken.left + s.m_cx;
    taken.bottom = taken.top + s.m_cy;
    SetCaptureRect(taken);
    auto* info = static_cast<BITMAPINFO*>(DibLock(image.Get()));
    if (!GetDIBits(display, captureBitmap, 0, static_cast<UINT>(h), DibBits(&info->bmiHeader), info, DIB_RGB_COLORS))
        return FailFatally(true);
    SetCurrentFileHeader(&info->bmiHeader, DibTotalSize(&info->bmiHeader));

    // The same picture at 24 bits becomes the block the image DCs are painted from; the current
    // image's header stays the one above, at the depth of the save.
    auto* fullInfo = static_cast<BITMAPINFO*>(DibLock(fullBlock.Get()));
    {
        {
            CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
            CSelectGuard selected(work, copy);
            BitBlt(work, 0, 0, w, h, hdcView, 0, 0, SRCCOPY);
        }
        GetDIBits(g_hdcScreen, copy, 0, static_cast<UINT>(h), DibBits(&fullInfo->bmiHeader), fullInfo, DIB_RGB_COLORS);
        copy.Reset();
    }
    SetHandedOverImage(std::move(image), info, std::move(fullBlock), fullInfo);

    g_bHaveImage = !g_bSplash;
    if (CMainWindowHost* host = GetEditHost()) {
        host->EndWindowCapture();
        host->ShowMainWindow(SW_RESTORE);
    }
    if (g_bPaletteDevice) {
        displayPalette.Restore();
        PostMessageA(HWND_BROADCAST, WM_PALETTECHANGED, 0, 0);
        InvalidateScreen();
    }
    displayPalette.Restore();
    systemCopy.Reset();
    display.Reset();

    if (CMainWindowHost* host = GetEditHost()) host->OnImageHandedOver();
    for (HWND hwnd : g_hwndEdit)
        if (hwnd && IsWindow(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    PaintCaptureInto(g_hdcImage, std::move(forImage), g_hDib, 0, 0, w, h);
    g_iColorDepth = rememberedDepth;
    g_bFromCaptureCommand = false;
    return TRUE;
}

bool PrepareEditSlotForGif() {
    EditSlot* slot = CurrentEditSlot();
    if (!slot || !g_bSaveFromEdit || !slot->m_hwndEdit || !IsWindow(slot->m_hwndEdit)) return true;
    if (slot->m_iDepth == 24) {
        // At 8 bits: a GIF save is busy.
        if (!HandOverEditImage(slot->m_rcSel, slot->m_hdcView, g_iCurEdit)) return false;
        if (CMainWindowHost* host = GetEditHost()) host->EnterEightBitMode();
        g_iColorDepth = 8;
        if (g_lpDib && !PrepareSaveDepth(g_hdcImage, g_lpDib->bmiHeader.biWidth, g_lpDib->bmiHeader.biHeight)) {
            FailFatally(false);
            return false;
        }
    }
    slot->m_iShownDepth = slot->m_iDepth;
    SetEditDepthCheckMarks(slot->m_hwndEdit, 8);
    slot->m_iDepth = 8;
    slot->m_bPalette = true;
    g_bSaveFromEdit = false;
    return true;
}
