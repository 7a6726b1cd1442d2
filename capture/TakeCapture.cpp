// TakeCapture: the pixels of the capture rectangle (or the whole screen) become the capture
// bitmap and the new current image, which the preview then shows.
#include "base/Screen.h"
#include "app/AppGlobals.h"
#include "app/MainDialog.h"
#include "capture/CaptureRules.h"
#include "capture/CaptureImage.h"
#include "framework/GdiOwners.h"
#include "image/PackedDib.h"

#include <cstring>

namespace {
const UINT kTimerTrack = 3;

// The main window goes away and with it the program: the capture's memory could not be made.
BOOL FailFatally(bool alsoEditWindow) {
    g_bSplash = true;
    DestroyWindow(g_hwndMain);
    if (alsoEditWindow && IsWindow(g_hwndEdit[g_iCurEdit])) DestroyWindow(g_hwndEdit[g_iCurEdit]);
    return FALSE;
}
}  // namespace

BOOL CMainDialog::TakeCapture() {
    CDcOwner screen = CDcOwner::Display();
    if (!screen) return FailFatally(false);
    g_bStartSplash = false;
    ClipRectToScreen(g_rcCapture, g_cxScreen, g_cyScreen);

    // The previous capture goes: its DC first, so that its bitmap is no longer selected.
    if (g_hdcCapture) DeleteDC(g_hdcCapture);
    if (g_hbmCapture) DeleteObject(g_hbmCapture);
    g_hbmCapture = nullptr;
    g_hdcCapture = CreateCompatibleDC(screen);
    if (g_hDib) DibFree(g_hDib);
    g_hDib = nullptr;
    g_lpDib = nullptr;

    CPaletteOwner systemCopy;
    HPALETTE previousPalette = nullptr;
    if (g_bPaletteDevice) {
        ReplaceImagePalette(CreateSystemPaletteCopy());
        systemCopy.Reset(CreateSystemPaletteCopy());
        if (systemCopy) {
            previousPalette = SelectPalette(screen, systemCopy, FALSE);
            RealizePalette(screen);
        }
    }

    KillTimer(m_hWnd, kTimerTrack);
    if (g_bFullScreen) {
        g_cxCaptureLimit = GetSystemMetrics(SM_CXSCREEN);
        g_cyCaptureLimit = GetSystemMetrics(SM_CYSCREEN);
        g_rcCapture = RECT{0, 0, g_cxCaptureLimit, g_cyCaptureLimit};
    }
    CaptureSource source = CaptureSourceRect(g_rcCapture, g_cxCaptureLimit, g_cyCaptureLimit);
    int rcWidth = g_rcCapture.right - g_rcCapture.left, rcHeight = g_rcCapture.bottom - g_rcCapture.top;

    // No edit slots yet, so no resized hand-over: the bitmap has the capture's own size.
    if (g_bFullScreen)
        g_hbmCapture = CreateCompatibleBitmap(screen, source.width, source.height);
    else
        g_hbmCapture = CreateCompatibleBitmap(screen, rcWidth, rcHeight);
    if (!g_hbmCapture) {
        if (previousPalette) SelectPalette(screen, previousPalette, TRUE);
        return FailFatally(true);
    }
    BITMAP info{};
    if (!GetObjectA(g_hbmCapture, sizeof info, &info)) {
        if (previousPalette) SelectPalette(screen, previousPalette, TRUE);
        return FailFatally(false);
    }

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = info.bmWidth;
    header.biHeight = info.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = CaptureBitCount(info.bmPlanes, info.bmBitsPixel, g_b8BitMode, g_bGifBusy);
    header.biSizeImage = DibRowBytes(header.biWidth, header.biBitCount) * static_cast<DWORD>(header.biHeight);
    DWORD total = sizeof(BITMAPINFOHEADER) + DibColorTableSize(&header) + header.biSizeImage;

    SelectObject(g_hdcCapture, g_hbmCapture);
    if (g_bFullScreen && !g_bResizedImage) {
        BitBlt(g_hdcCapture, 0, 0, source.width, source.height, screen, source.x, source.y, SRCCOPY);
    } else if (g_bFullScreen) {
        SetStretchBltMode(g_hdcCapture, COLORONCOLOR);
        StretchBlt(g_hdcCapture, 0, 0, g_cxResized, g_cyResized, screen, source.x, source.y, source.width,
                   source.height, SRCCOPY);
    } else if (!g_bResizedImage) {
        BitBlt(g_hdcCapture, 0, 0, rcWidth, rcHeight, screen, g_rcCapture.left, g_rcCapture.top, SRCCOPY);
    } else {
        SetStretchBltMode(g_hdcCapture, COLORONCOLOR);
        StretchBlt(g_hdcCapture, 0, 0, g_cxResized, g_cyResized, g_hdcScreen, g_rcCapture.left, g_rcCapture.top,
                   rcWidth, rcHeight, SRCCOPY);
    }

    // The whole block at once: header, colour table and pixels.
    g_hDib = DibAlloc(total);
    g_lpDib = static_cast<BITMAPINFO*>(DibLock(g_hDib));
    if (!g_lpDib) {
        if (previousPalette) SelectPalette(screen, previousPalette, TRUE);
        DibFree(g_hDib);
        g_hDib = nullptr;
        return FailFatally(false);
    }
    std::memcpy(g_lpDib, &header, sizeof header);
    if (!GetDIBits(screen, g_hbmCapture, 0, header.biHeight, DibBits(&g_lpDib->bmiHeader), g_lpDib, DIB_RGB_COLORS)) {
        if (previousPalette) SelectPalette(screen, previousPalette, TRUE);
        return FailFatally(false);
    }
    SetCurrentFileHeader(&g_lpDib->bmiHeader, total);

    SetWindowPos(g_hwndMain, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(g_hwndMain, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    g_bHaveImage = !g_bSplash;
    g_bWindowCapture = false;
    ShowWindow(SW_RESTORE);

    if (g_bPaletteDevice) {
        if (previousPalette) SelectPalette(screen, previousPalette, TRUE);
        PostMessageA(HWND_BROADCAST, WM_PALETTECHANGED, 0, 0);
        InvalidateScreen();
        CreateDibPalette256(g_hDib);  // replaces (and deletes) the system copy made above
    }
    if (systemCopy) DeleteObject(systemCopy.Release());
    screen.Reset();

    g_bUnsaved = true;
    g_bAreaMode = false;
    g_bFullScreen = false;
    SetFocus(g_hwndMain);
    RestoreEditWindows();

    int width = g_lpDib->bmiHeader.biWidth, height = g_lpDib->bmiHeader.biHeight;
    ReleaseDcBitmap(g_hdcImage);
    PaintCaptureInto(g_hdcImage, g_hDib, 0, 0, width, height);
    ReleaseDcBitmap(g_hdcImage2);
    PaintCaptureInto(g_hdcImage2, g_hDib, 0, 0, width, height);
    g_bFromCaptureCommand = false;
    if (g_iColorDepth != g_iLastDepth) PrepareSaveDepth(g_hdcImage, width, height);
    InvalidateRect(m_hWnd, nullptr, FALSE);  // the preview shows the new picture
    return TRUE;
}
