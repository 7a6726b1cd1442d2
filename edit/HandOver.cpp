#include "edit/HandOver.h"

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
    ClipRectToScreen(rcSel, g_cxScreen, g_cyScreen);

    CDcOwner display = CDcOwner::Display();
    CPaletteOwner systemCopy = BeginCaptureImage(display);
    CPaletteGuard displayPalette(display, systemCopy, FALSE);
    displayPalette.Realize();
    if (CMainWindowHost* host = GetEditHost()) host->StopWindowTracking();

    int bw = s.m_cx, bh = s.m_cy;
    if (s.m_bResized && !g_bFromCaptureCommand) {
        if (s.m_bCropped) {
            bw = rcSel.right - rcSel.left;
            bh = rcSel.bottom - rcSel.top;
            g_cxResized = s.m_cx;
            g_cyResized = s.m_cy;
        } else {
            bw = s.m_cxNew;
            bh = s.m_cyNew;
            g_cxResized = bw;
            g_cyResized = bh;
        }
        g_bResizedImage = true;
    } else {
        g_bResizedImage = false;
    }
    g_hdcCapture.Put(CompatibleBitmap(display, bw, bh));
    const HBITMAP capture = g_hdcCapture.Bitmap();
    if (!capture) return FailFatally(false);
    BITMAP bm = {};
    if (!GetObjectA(capture, sizeof bm, &bm)) return FailFatally(true);
    const int w = bm.bmWidth, h = bm.bmHeight;

    int depth = g_iColorDepth;
    if (depth == 16 || depth > 24) depth = 24;
    if (s.m_bPalette || g_bGifBusy) depth = 8;

    BITMAPINFOHEADER header;
    CDibBlock image = MakeImageBlock(w, h, static_cast<WORD>(depth), &header);
    BitBlt(g_hdcCapture, 0, 0, s.m_cx, s.m_cy, hdcView, 0, 0, SRCCOPY);
    g_hdcImage2.Put(CompatibleBitmap(g_hdcScreen, s.m_cx, s.m_cy));
    BitBlt(g_hdcImage2, 0, 0, s.m_cx, s.m_cy, s.m_hdcFull, 0, 0, SRCCOPY);
    // The rectangle keeps the selection's place but takes the picture's size: after a rotation
    // or an Open the selection still has the size of the picture before, and the next edit
    // window copies the current image by this rectangle's size.
    g_rcCapture = s.m_rcSel;
    g_rcCapture.right = g_rcCapture.left + s.m_cx;
    g_rcCapture.bottom = g_rcCapture.top + s.m_cy;
    if (!image) return FailFatally(true);
    auto* info = static_cast<BITMAPINFO*>(DibLock(image.Get()));
    if (!GetDIBits(display, capture, 0, static_cast<UINT>(h), DibBits(&info->bmiHeader), info, DIB_RGB_COLORS))
        return FailFatally(true);
    SetCurrentFileHeader(&info->bmiHeader, DibTotalSize(&info->bmiHeader));

    // The same picture at 24 bits becomes the block the image DCs are painted from; the current
    // image's header stays the one above, at the depth of the save.
    BITMAPINFOHEADER full;
    CDibBlock fullBlock = MakeImageBlock(w, h, 24, &full);
    if (!fullBlock) return FailFatally(true);
    auto* fullInfo = static_cast<BITMAPINFO*>(DibLock(fullBlock.Get()));
    {
        CBitmapOwner copy = CompatibleBitmap(g_hdcScreen, w, h);
        {
            CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
            CSelectGuard selected(work, copy);
            BitBlt(work, 0, 0, w, h, hdcView, 0, 0, SRCCOPY);
        }
        GetDIBits(g_hdcScreen, copy, 0, static_cast<UINT>(h), DibBits(&fullInfo->bmiHeader), fullInfo, DIB_RGB_COLORS);
    }
    SetHandedOverImage(std::move(image), info, std::move(fullBlock), fullInfo);

    g_bHaveImage = !g_bSplash;
    if (CMainWindowHost* host = GetEditHost()) host->EndWindowCapture();
    if (CMainWindowHost* host = GetEditHost()) host->ShowMainWindow(SW_RESTORE);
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
    PaintImageDcs(false);
    g_iColorDepth = rememberedDepth;
    g_bFromCaptureCommand = false;
    return TRUE;
}

void PrepareEditSlotForGif() {
    EditSlot* slot = CurrentEditSlot();
    if (!slot || !g_bSaveFromEdit || !slot->m_hwndEdit || !IsWindow(slot->m_hwndEdit)) return;
    if (slot->m_iDepth == 24) {
        HandOverEditImage(slot->m_rcSel, slot->m_hdcView, g_iCurEdit);  // at 8 bits: a GIF save is busy
        if (CMainWindowHost* host = GetEditHost()) host->EnterEightBitMode();
        g_iColorDepth = 8;
        if (g_lpDib && !PrepareSaveDepth(g_hdcImage, g_lpDib->bmiHeader.biWidth, g_lpDib->bmiHeader.biHeight)) {
            FailFatally(false);
            return;
        }
    }
    slot->m_iShownDepth = slot->m_iDepth;
    SetEditDepthCheckMarks(slot->m_hwndEdit, 8);
    slot->m_iDepth = 8;
    slot->m_bPalette = true;
    g_bSaveFromEdit = false;
}
