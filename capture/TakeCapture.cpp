// TakeCapture: the pixels of the capture rectangle (or the whole screen) become the capture
// bitmap and the new current image, which the preview then shows.
#include "capture/CaptureDriver.h"

#include "base/Screen.h"
#include "capture/CaptureRules.h"
#include "capture/CaptureState.h"
#include "image/CurrentImageWin.h"
#include "image/DibPalette.h"
#include "image/GlobalsWin.h"
#include "image/PackedDib.h"
#include "image/ScreenConvert.h"

#include <cstring>

// The capture's memory could not be made: the owner of the main window ends the program.
BOOL CCaptureDriver::FailFatally(bool bAlsoEditWindow) {
    g_bSplash = true;
    m_pHost->OnFatalFailure(bAlsoEditWindow);
    return FALSE;
}

BOOL CCaptureDriver::TakeCapture(const CaptureRequest& request) {
    CDcOwner screen = CDcOwner::Display();
    if (!screen) return FailFatally(false);
    ClipRectToScreen(g_rcCapture, g_cxScreen, g_cyScreen);

    // The guard puts the screen DC's palette back before the copy is deleted, on every way out.
    CPaletteOwner systemCopy = BeginCaptureImage(screen);
    CPaletteGuard screenPalette(screen, systemCopy, FALSE);
    screenPalette.Realize();

    KillTimer(Wnd(), kTimerTrack);
    if (g_bFullScreen) {
        g_cxCaptureLimit = GetSystemMetrics(SM_CXSCREEN);
        g_cyCaptureLimit = GetSystemMetrics(SM_CYSCREEN);
        g_rcCapture = RECT{0, 0, g_cxCaptureLimit, g_cyCaptureLimit};
    }
    CaptureSource source = CaptureSourceRect(g_rcCapture, g_cxCaptureLimit, g_cyCaptureLimit);
    int rcWidth = g_rcCapture.right - g_rcCapture.left, rcHeight = g_rcCapture.bottom - g_rcCapture.top;

    if (g_bFullScreen)
        g_hdcCapture.Put(CompatibleBitmap(screen, source.width, source.height));
    else if (request.bSlotResized && !g_bFromCaptureCommand)
        g_hdcCapture.Put(CompatibleBitmap(screen, request.cxResized, request.cyResized));
    else
        g_hdcCapture.Put(CompatibleBitmap(screen, rcWidth, rcHeight));
    const HBITMAP capture = g_hdcCapture.Bitmap();
    if (!capture) return FailFatally(true);
    BITMAP info{};
    if (!GetObjectA(capture, sizeof info, &info)) return FailFatally(false);

    BITMAPINFOHEADER header;
    DibInitHeader(&header, info.bmWidth, info.bmHeight,
                  CaptureBitCount(info.bmPlanes, info.bmBitsPixel, request.b8BitMode, g_bGifBusy));
    DWORD total = sizeof(BITMAPINFOHEADER) + DibColorTableSize(&header) + header.biSizeImage;

    if (g_bFullScreen && !request.bImageResized) {
        BitBlt(g_hdcCapture, 0, 0, source.width, source.height, screen, source.x, source.y, SRCCOPY);
    } else if (g_bFullScreen) {
        SetStretchBltMode(g_hdcCapture, COLORONCOLOR);
        StretchBlt(g_hdcCapture, 0, 0, request.cxResized, request.cyResized, screen, source.x, source.y, source.width,
                   source.height, SRCCOPY);
    } else if (!request.bImageResized) {
        BitBlt(g_hdcCapture, 0, 0, rcWidth, rcHeight, screen, g_rcCapture.left, g_rcCapture.top, SRCCOPY);
    } else {
        SetStretchBltMode(g_hdcCapture, COLORONCOLOR);
        StretchBlt(g_hdcCapture, 0, 0, request.cxResized, request.cyResized, g_hdcScreen, g_rcCapture.left, g_rcCapture.top,
                   rcWidth, rcHeight, SRCCOPY);
    }

    // The whole block at once: header, colour table and pixels.
    DibHandle block = DibAlloc(total);
    auto* locked = static_cast<BITMAPINFO*>(DibLock(block));
    if (!locked) {
        DibFree(block);
        return FailFatally(false);
    }
    std::memcpy(locked, &header, sizeof header);
    SetCurrentImage(block, locked);
    if (!GetDIBits(screen, capture, 0, header.biHeight, DibBits(&g_lpDib->bmiHeader), g_lpDib, DIB_RGB_COLORS))
        return FailFatally(false);
    SetCurrentFileHeader(&g_lpDib->bmiHeader, total);

    SetWindowPos(Wnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(Wnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    g_bHaveImage = !g_bSplash;
    g_bWindowCapture = false;
    m_pHost->ShowMainWindow(SW_RESTORE);

    if (g_bPaletteDevice) {
        screenPalette.Restore();
        PostMessageA(HWND_BROADCAST, WM_PALETTECHANGED, 0, 0);
        InvalidateScreen();
        CreateDibPalette256(g_hDib);  // replaces (and deletes) the system copy made above
    }
    screenPalette.Restore();
    systemCopy.Reset();
    screen.Reset();

    g_bAreaMode = false;
    g_bFullScreen = false;
    SetFocus(Wnd());
    m_pHost->RestoreEditWindows();

    PaintImageDcs(true);
    g_bFromCaptureCommand = false;
    if (g_iColorDepth != g_iLastDepth &&
        !PrepareSaveDepth(g_hdcImage, g_lpDib->bmiHeader.biWidth, g_lpDib->bmiHeader.biHeight))
        return FailFatally(false);
    m_pHost->OnImageTaken();
    return TRUE;
}
