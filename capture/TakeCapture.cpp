// TakeCapture: the pixels of the capture rectangle (or the whole screen) become the capture
// bitmap and the new current image, which the preview then shows.
#include "capture/CaptureDriver.h"

#include "base/Screen.h"
#include "capture/CaptureRules.h"
#include "capture/CaptureState.h"
#include "image/DibPalette.h"
#include "image/GlobalsWin.h"
#include "image/PackedDib.h"
#include "image/ScreenConvert.h"

#include <cstring>

namespace {
// The mouse pointer as the user sees it, drawn into the picture of the screen area whose
// top-left corner is at origin: its current shape (an animated or a program's own one too) with
// its hot spot on the pointer's position. Nothing when the pointer is hidden or outside the area.
void DrawPointer(HDC hdc, int originX, int originY, int width, int height) {
    CURSORINFO cursor = {};
    cursor.cbSize = sizeof cursor;
    if (!GetCursorInfo(&cursor)) return;
    if (cursor.hCursor && !(cursor.flags & CURSOR_SHOWING)) return;
    if (!cursor.hCursor) {
        // The system may give the shape only to the program under the pointer (Wine does):
        // then it is the one that window's class shows, or the arrow.
        HWND under = WindowFromPoint(cursor.ptScreenPos);
        if (under) cursor.hCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(under, GCLP_HCURSOR));
        if (!cursor.hCursor) cursor.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    const int x = cursor.ptScreenPos.x - originX, y = cursor.ptScreenPos.y - originY;
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    ICONINFO icon = {};
    if (!GetIconInfo(cursor.hCursor, &icon)) return;
    // The bitmaps GetIconInfo makes are the caller's.
    const CBitmapOwner mask(icon.hbmMask), colour(icon.hbmColor);
    DrawIconEx(hdc, x - static_cast<int>(icon.xHotspot), y - static_cast<int>(icon.yHotspot), cursor.hCursor, 0, 0,
               0, nullptr, DI_NORMAL);
}
}  // namespace

// The capture's memory could not be made: the owner of the main window ends the program.
BOOL CCaptureDriver::FailFatally(bool bAlsoEditWindow) {
    g_bSplash = true;
    m_pHost->OnFatalFailure(bAlsoEditWindow);
    return FALSE;
}

CPaletteOwner BeginCaptureImage(HDC display) {
    g_hdcCapture.Create(display);
    if (g_hDib) DibFree(g_hDib);
    g_hDib = nullptr;
    g_lpDib = nullptr;
    CPaletteOwner systemCopy;
    if (g_bPaletteDevice) {
        ReplaceImagePalette(CreateSystemPaletteCopy());
        systemCopy = CreateSystemPaletteCopy();
    }
    return systemCopy;
}

BOOL CCaptureDriver::TakeCapture() {
    CDcOwner screen = CDcOwner::Display();
    if (!screen) return FailFatally(false);
    g_bStartSplash = false;
    ClipRectToScreen(g_rcCapture, g_cxScreen, g_cyScreen);

    // The guard puts the screen DC's palette back before the copy is deleted, on every way out.
    CPaletteOwner systemCopy = BeginCaptureImage(screen);
    CPaletteGuard screenPalette(screen, systemCopy, FALSE);
    screenPalette.Realize();

    KillTimer(m_hWnd, kTimerTrack);
    if (g_bFullScreen) {
        g_cxCaptureLimit = GetSystemMetrics(SM_CXSCREEN);
        g_cyCaptureLimit = GetSystemMetrics(SM_CYSCREEN);
        g_rcCapture = RECT{0, 0, g_cxCaptureLimit, g_cyCaptureLimit};
    }
    CaptureSource source = CaptureSourceRect(g_rcCapture, g_cxCaptureLimit, g_cyCaptureLimit);
    int rcWidth = g_rcCapture.right - g_rcCapture.left, rcHeight = g_rcCapture.bottom - g_rcCapture.top;

    if (g_bFullScreen)
        g_hdcCapture.Put(CompatibleBitmap(screen, source.width, source.height));
    else if (m_pHost->EditImageResized() && !g_bFromCaptureCommand)
        g_hdcCapture.Put(CompatibleBitmap(screen, g_cxResized, g_cyResized));
    else
        g_hdcCapture.Put(CompatibleBitmap(screen, rcWidth, rcHeight));
    const HBITMAP capture = g_hdcCapture.Bitmap();
    if (!capture) return FailFatally(true);
    BITMAP info{};
    if (!GetObjectA(capture, sizeof info, &info)) return FailFatally(false);

    BITMAPINFOHEADER header;
    DibInitHeader(&header, info.bmWidth, info.bmHeight,
                  CaptureBitCount(info.bmPlanes, info.bmBitsPixel, g_b8BitMode, g_bGifBusy));
    DWORD total = sizeof(BITMAPINFOHEADER) + DibColorTableSize(&header) + header.biSizeImage;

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

    if (m_bIncludePointer && !g_bResizedImage) {
        if (g_bFullScreen) DrawPointer(g_hdcCapture, source.x, source.y, source.width, source.height);
        else DrawPointer(g_hdcCapture, g_rcCapture.left, g_rcCapture.top, rcWidth, rcHeight);
    }

    // The whole block at once: header, colour table and pixels.
    g_hDib = DibAlloc(total);
    g_lpDib = static_cast<BITMAPINFO*>(DibLock(g_hDib));
    if (!g_lpDib) {
        DibFree(g_hDib);
        g_hDib = nullptr;
        return FailFatally(false);
    }
    std::memcpy(g_lpDib, &header, sizeof header);
    if (!GetDIBits(screen, capture, 0, header.biHeight, DibBits(&g_lpDib->bmiHeader), g_lpDib, DIB_RGB_COLORS))
        return FailFatally(false);
    SetCurrentFileHeader(&g_lpDib->bmiHeader, total);

    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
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

    g_bUnsaved = true;
    g_bAreaMode = false;
    g_bFullScreen = false;
    SetFocus(m_hWnd);
    m_pHost->RestoreEditWindows();

    int width = g_lpDib->bmiHeader.biWidth, height = g_lpDib->bmiHeader.biHeight;
    ReleaseDcBitmap(g_hdcImage);
    PaintCaptureInto(g_hdcImage, g_hDib, 0, 0, width, height);
    ReleaseDcBitmap(g_hdcImage2);
    PaintCaptureInto(g_hdcImage2, g_hDib, 0, 0, width, height);
    g_bFromCaptureCommand = false;
    if (g_iColorDepth != g_iLastDepth) PrepareSaveDepth(g_hdcImage, width, height);
    m_pHost->OnImageTaken();
    return TRUE;
}
