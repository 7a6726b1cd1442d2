// TakeCapture: the pixels of the capture rectangle (or the whole screen) become the capture
// bitmap and the new current image, which the preview then shows.
#include "capture/CaptureDriver.h"

#include "base/DeskCover.h"
#include "base/Messages.h"
#include "base/Screen.h"
#include "capture/CaptureRules.h"
#include "capture/CaptureState.h"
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

// The bitmap or the block of a capture could not be made (a desk larger than the memory left):
// the user is told, and the picture and the windows stay as they were before the capture.
BOOL CCaptureDriver::FailForMemory(int cx, int cy) {
    g_bWindowCapture = false;
    g_bAreaMode = false;
    g_bFullScreen = false;
    g_bFromCaptureCommand = false;
    m_pHost->ShowMainWindow(SW_RESTORE);
    m_pHost->RestoreEditWindows();
    const std::string text =
        "Not enough memory to capture " + std::to_string(cx) + " x " + std::to_string(cy) + " pixels.";
    ShowMessage(MessageOwner::MainWindow, text.c_str(), g_szAppName, MB_OK | MB_ICONEXCLAMATION, Wnd());
    m_pHost->OnCaptureFailed(nullptr);
    return FALSE;
}

// An own picture: the pixels a capture takes, with what no monitor shows in black and the
// pointer when asked, read at 24 bits into a block of its own for the host. Nothing of the
// current image, its DCs, the image palette or the windows is touched, and a failure ends
// this capture alone, never the program.
BOOL CCaptureDriver::TakeOwnPicture(HDC screen, int x, int y, int cx, int cy) {
    g_bWindowCapture = false;
    g_bAreaMode = false;
    g_bFullScreen = false;
    g_bFromCaptureCommand = false;
    BITMAPINFOHEADER header;
    DibInitHeader(&header, cx, cy, 24);
    const DWORD total = cx > 0 && cy > 0 ? DibTotalSize(&header) : 0;
    CDibBlock block(total ? DibAlloc(total) : nullptr);
    CBitmapOwner bitmap = block ? CompatibleBitmap(screen, cx, cy) : CBitmapOwner();
    CDcOwner work = bitmap ? CDcOwner::CompatibleWith(screen) : CDcOwner();
    if (!work) return FailForMemory(cx, cy);
    // On a palette display the pixels are read through the system palette as it is now.
    CPaletteOwner systemCopy;
    if (g_bPaletteDevice) systemCopy = CreateSystemPaletteCopy();
    CPaletteGuard screenPalette(screen, systemCopy.Get(), FALSE);
    if (systemCopy) screenPalette.Realize();
    {
        CSelectGuard inWork(work.Get(), bitmap.Get());
        BitBlt(work.Get(), 0, 0, cx, cy, screen, x, y, SRCCOPY);
        const RECT shot = {x, y, x + cx, y + cy};
        for (const RECT& part : UncoveredParts(shot, MonitorRects()))
            PatBlt(work.Get(), part.left - x, part.top - y, RectWidth(part), RectHeight(part), BLACKNESS);
        if (m_bIncludePointer) DrawPointer(work.Get(), x, y, cx, cy);
    }
    auto* info = static_cast<BITMAPINFO*>(DibLock(block.Get()));
    if (!info) return FailForMemory(cx, cy);
    std::memcpy(info, &header, sizeof header);
    const int lines = GetDIBits(screen, bitmap.Get(), 0, cy, DibBits(&info->bmiHeader), info, DIB_RGB_COLORS);
    info->bmiHeader.biClrUsed = 0;
    DibUnlock(block.Get());
    screenPalette.Restore();
    if (lines != cy) {
        m_pHost->OnCaptureFailed("the picture could not be read from the screen");
        return FALSE;
    }
    m_pHost->OnOwnPictureTaken(std::move(block));
    return TRUE;
}

BOOL CCaptureDriver::TakeCapture(const CaptureRequest& request) {
    // The screen's pixels through the desktop window's DC: a DC made with CreateDC("DISPLAY")
    // reads black and draws nowhere under Wine when its windows are the X server's own (no
    // virtual desktop, as on a desk of several monitors).
    CWindowDcOwner screen(nullptr, CWindowDcOwner::Client);
    if (!screen.Get() && m_bOwnPicture) {
        m_pHost->OnCaptureFailed("the screen could not be read");
        return FALSE;
    }
    if (!screen.Get()) return FailFatally(false);
    const RECT desk = DesktopRect();
    ClipRectToDesk(g_rcCapture, desk);

    KillTimer(Wnd(), kTimerTrack);
    if (g_bFullScreen) {
        // The whole desktop, or the monitor under the pointer when the settings say so.
        g_rcCapture = m_screenArea == ScreenArea::PointerMonitor ? MonitorRectAtPointer() : desk;
        ClipRectToDesk(g_rcCapture, desk);
        g_cxCaptureLimit = g_rcCapture.right;
        g_cyCaptureLimit = g_rcCapture.bottom;
    }
    const RECT bounds = {desk.left, desk.top, g_cxCaptureLimit, g_cyCaptureLimit};
    CaptureSource source = CaptureSourceRect(g_rcCapture, bounds);
    int rcWidth = g_rcCapture.right - g_rcCapture.left, rcHeight = g_rcCapture.bottom - g_rcCapture.top;
    if (m_bOwnPicture) {
        if (g_bFullScreen) return TakeOwnPicture(screen, source.x, source.y, source.width, source.height);
        return TakeOwnPicture(screen, g_rcCapture.left, g_rcCapture.top, rcWidth, rcHeight);
    }

    // Everything the new image needs is made before the previous one goes.
    int bw = rcWidth, bh = rcHeight;
    if (g_bFullScreen) {
        bw = source.width;
        bh = source.height;
    } else if (request.bSlotResized && !g_bFromCaptureCommand) {
        bw = request.cxResized;
        bh = request.cyResized;
    }
    CBitmapOwner bitmap = CompatibleBitmap(screen, bw, bh);
    if (!bitmap) return FailForMemory(bw, bh);
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info)) return FailForMemory(bw, bh);
    BITMAPINFOHEADER header;
    DibInitHeader(&header, info.bmWidth, info.bmHeight,
                  CaptureBitCount(info.bmPlanes, info.bmBitsPixel, request.b8BitMode, g_bGifBusy));
    DWORD total = sizeof(BITMAPINFOHEADER) + DibColorTableSize(&header) + header.biSizeImage;
    CDibBlock newBlock(DibAlloc(total));
    if (!newBlock) return FailForMemory(bw, bh);
    // The two image DCs' pictures, and what a change of depth needs.
    CBitmapOwner forImage = CompatibleBitmap(g_hdcScreen, info.bmWidth, info.bmHeight);
    CBitmapOwner forImage2 = CompatibleBitmap(g_hdcScreen, info.bmWidth, info.bmHeight);
    if (!forImage || !forImage2) return FailForMemory(bw, bh);
    SaveDepthWork depthWork;
    if (g_iColorDepth != g_iLastDepth) {
        depthWork = MakeSaveDepthWork(info.bmWidth, info.bmHeight);
        if (!depthWork.Complete()) return FailForMemory(bw, bh);
    }
    DibHandle block = newBlock.Release();

    // The guard puts the screen DC's palette back before the copy is deleted, on every way out.
    CPaletteOwner systemCopy = BeginCaptureImage(screen);
    CPaletteGuard screenPalette(screen, systemCopy, FALSE);
    screenPalette.Realize();
    g_hdcCapture.Put(std::move(bitmap));
    const HBITMAP capture = g_hdcCapture.Bitmap();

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
        StretchBlt(g_hdcCapture, 0, 0, request.cxResized, request.cyResized, screen, g_rcCapture.left, g_rcCapture.top,
                   rcWidth, rcHeight, SRCCOPY);
    }
    if (!request.bImageResized) {
        // What no monitor shows (beside a shorter monitor) is black, not the display's leftovers.
        const LONG ox = g_bFullScreen ? source.x : g_rcCapture.left, oy = g_bFullScreen ? source.y : g_rcCapture.top;
        const RECT shot = {ox, oy, ox + info.bmWidth, oy + info.bmHeight};
        for (const RECT& part : UncoveredParts(shot, MonitorRects()))
            PatBlt(g_hdcCapture, part.left - ox, part.top - oy, RectWidth(part), RectHeight(part), BLACKNESS);
    }

    if (m_bIncludePointer && !request.bImageResized) {
        if (g_bFullScreen) DrawPointer(g_hdcCapture, source.x, source.y, source.width, source.height);
        else DrawPointer(g_hdcCapture, g_rcCapture.left, g_rcCapture.top, rcWidth, rcHeight);
    }

    // The whole block at once: header, colour table and pixels.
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

    g_bAreaMode = false;
    g_bFullScreen = false;
    SetFocus(Wnd());
    m_pHost->RestoreEditWindows();

    PaintImageDcs(std::move(forImage), std::move(forImage2));
    g_bFromCaptureCommand = false;
    if (g_iColorDepth != g_iLastDepth &&
        !PrepareSaveDepth(g_hdcImage, g_lpDib->bmiHeader.biWidth, g_lpDib->bmiHeader.biHeight, &depthWork))
        return FailFatally(false);
    m_pHost->OnImageTaken();
    return TRUE;
}
