// The three capture commands of the main dialog and the timers and clicks that drive them.
#include "base/Screen.h"
#include "app/AppGlobals.h"
#include "app/MainDialog.h"
#include "capture/CaptureRules.h"
#include "capture/Overlay.h"
#include "framework/GdiOwners.h"
#include "hooklib/Keytrap.h"

namespace {
// Timers of the main dialog.
const UINT kTimerScreen = 1;        // delay before a screen capture
const UINT kTimerCapture = 2;       // capture after the window click or the area selection
const UINT kTimerTrack = 3;         // window tracking
const UINT kTimerScreenCopy = 4;    // screen copy before window tracking
const UINT kTimerAfterClick = 5;    // delay after the window click
const UINT kTimerAreaStep = 6;      // area selection step

const COLORREF kHighlightColour = 0x00FF0000;  // blue
const int kHighlightWidth = 5;
}  // namespace

void CMainDialog::OnCaptureScreen() {
    g_bFromCaptureCommand = true;
    g_bResizedImage = false;
    g_bFullScreen = true;
    HideEditWindows();
    if (!m_bScreenReady) return;  // a screen capture is already waiting
    PlayClickSound();
    ShowWindow(SW_HIDE);
    SetTimer(m_hWnd, kTimerScreen, 200, nullptr);
    g_bSplash = false;
    g_bWindowCapture = false;
    m_bScreenReady = false;
    DrawPreview();
}

void CMainDialog::OnCaptureWindow() {
    g_bResizedImage = false;
    g_bFromCaptureCommand = true;
    HideEditWindows();
    if (!m_bWindowReady) return;
    g_bFullScreen = false;
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(SW_RESTORE);
    PlayClickSound();
    m_bFirstHighlight = true;
    g_bSplash = false;
    g_bWindowCapture = true;
    SetCapture(m_hWnd);
    ShowWindow(SW_SHOWMINIMIZED);
    g_hwndPrevTarget = nullptr;
    InstallMouseHook(m_hWndHook, 1);
    SetTimer(m_hWnd, kTimerScreenCopy, 100, nullptr);
    m_bWindowReady = false;
    DrawPreview();
}

void CMainDialog::OnSelectArea() {
    g_bFromCaptureCommand = true;
    g_bResizedImage = false;
    HideEditWindows();
    g_bFullScreen = false;
    PlayClickSound();
    InstallMouseHook(m_hWndHook, 1);
    g_bAreaMode = true;
    ShowWindow(SW_SHOWMINIMIZED);
    g_nClicks = 0;
}

void CMainDialog::OnTimer(UINT nIDEvent) {
    CDcOwner display = CDcOwner::Display();
    if (g_bSplash) {
        // A step failed: stop everything so that new captures can start.
        for (UINT id = kTimerScreen; id <= kTimerAreaStep; ++id) KillTimer(m_hWnd, id);
        m_bScreenReady = true;
        m_bWindowReady = true;
    }
    switch (nIDEvent) {
    case kTimerScreen:
        if (!TwoTickRule(m_nTicks)) break;
        KillTimer(m_hWnd, kTimerScreen);
        m_bScreenReady = true;
        if (g_bFullScreen) TakeCapture();
        break;
    case kTimerCapture:
        if (!TwoTickRule(m_nTicks)) break;
        TakeCapture();
        ShowWindow(SW_RESTORE);
        if (!g_bAreaMode) KillTimer(m_hWnd, kTimerTrack);
        KillTimer(m_hWnd, kTimerCapture);
        break;
    case kTimerTrack: {
        if (g_hwndPrevTarget) GetWindowRect(g_hwndPrevTarget, &g_rcLastBand);
        POINT cursor;
        if (GetCursorPos(&cursor)) g_hwndTarget = WindowFromPoint(cursor);
        if (g_hwndTarget) {
            if (!GetWindowRect(g_hwndTarget, &g_rcCapture)) {
                g_bSplash = true;
            } else {
                ClipRectToScreen(g_rcCapture, g_cxScreen, g_cyScreen);
                g_cxCaptureLimit = g_rcCapture.right;
                g_cyCaptureLimit = g_rcCapture.bottom;
                ClipRectToScreen(g_rcLastBand, g_cxScreen, g_cyScreen);
                {
                    CPenOwner pen(CreatePen(PS_SOLID, kHighlightWidth, kHighlightColour));
                    m_hpenHighlight = pen;
                    m_hbrHighlight = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
                    CSelectGuard penSelected(display, m_hpenHighlight);
                    CSelectGuard brushSelected(display, m_hbrHighlight);
                    RECT frame = HighlightFrame(g_rcCapture);
                    Rectangle(display, frame.left, frame.top, frame.right, frame.bottom);
                    g_bWindowCapture = true;
                    SetFocus(m_hWnd);
                }  // pen and brush back out of the DC, then the pen is deleted
                m_hpenHighlight = nullptr;
                m_hbrHighlight = nullptr;
                if (g_hwndPrevTarget != g_hwndTarget) {
                    if (!m_bFirstHighlight) {
                        // Erase the old frame from the copy of the screen taken before tracking.
                        BitBlt(display, g_rcLastBand.left, g_rcLastBand.top, g_rcLastBand.right - g_rcLastBand.left,
                               g_rcLastBand.bottom - g_rcLastBand.top, m_hdcScreenCopy, g_rcLastBand.left,
                               g_rcLastBand.top, SRCCOPY);
                    }
                    m_bFirstHighlight = false;
                }
            }
        }
        g_rcLastBand = g_rcCapture;
        g_hwndPrevTarget = g_hwndTarget;
        break;
    }
    case kTimerScreenCopy:
        if (!TwoTickRule(m_nTicks)) break;
        if (m_hdcScreenCopy) {
            // Unselect the old copy before it goes (a bitmap selected into a DC cannot be deleted).
            CBitmapOwner copy(CreateCompatibleBitmap(display, g_cxScreen, g_cyScreen));
            if (copy) {
                HGDIOBJ previous = SelectObject(m_hdcScreenCopy, copy);
                if (!m_hbmCopyDefault && previous != g_hbmScreenCopy) m_hbmCopyDefault = previous;
                if (g_hbmScreenCopy) DeleteObject(g_hbmScreenCopy);  // no longer selected
                g_hbmScreenCopy = copy.Release();
                BitBlt(m_hdcScreenCopy, 0, 0, g_cxScreen, g_cyScreen, display, 0, 0, SRCCOPY);
            }
        }
        if (g_bAreaMode)
            SetTimer(m_hWnd, kTimerAreaStep, 1, nullptr);
        else
            SetTimer(m_hWnd, kTimerTrack, 100, nullptr);
        KillTimer(m_hWnd, kTimerScreenCopy);
        break;
    case kTimerAfterClick:
        if (!TwoTickRule(m_nTicks)) break;
        KillTimer(m_hWnd, kTimerAfterClick);
        OnOK();
        break;
    case kTimerAreaStep:
        SelectionStep();
        break;
    default:
        break;
    }
}

// The copy DC gets its own first bitmap back, so that the screen copy can be deleted.
void CMainDialog::ReleaseScreenCopy() {
    if (!g_hbmScreenCopy) return;
    if (m_hdcScreenCopy && m_hbmCopyDefault) SelectObject(m_hdcScreenCopy, m_hbmCopyDefault);
    DeleteObject(g_hbmScreenCopy);
    g_hbmScreenCopy = nullptr;
}

void CMainDialog::OnLButtonDown() {
    if (g_bWindowCapture) {
        if (g_hwndTarget) {
            if (GetParent(g_hwndTarget)) {
                SetFocus(GetParent(g_hwndTarget));
                SetWindowPos(g_hwndMain, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
            } else {
                SetWindowPos(g_hwndTarget, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            }
        }
        if (g_bPaletteDevice) PostMessageA(HWND_BROADCAST, WM_PALETTECHANGED, 0, 0);
        InvalidateScreen();
        KillTimer(m_hWnd, kTimerTrack);
        ReleaseScreenCopy();
        SetTimer(m_hWnd, kTimerAfterClick, 500, nullptr);
        ReleaseCapture();
        m_bWindowReady = true;
        InstallMouseHook(m_hWndHook, 0);
    }
    if (g_bAreaMode) {
        if (g_nClicks == 0 && !m_bAreaStarted) {
            PlayClickSound();
            SetRectEmpty(&g_rcCapture);
            SetRectEmpty(&g_rcLastBand);
            GetCursorPos(&g_ptAnchor);
            g_rcCapture.left = g_ptAnchor.x;
            g_rcCapture.top = g_ptAnchor.y;
            g_ptCursor = g_ptAnchor;
            g_bFirstBandStep = true;
            g_szLastLabel[0] = '\0';
            g_nLastLabelLen = 0;
            m_bAreaStarted = true;
            SetTimer(m_hWnd, kTimerAreaStep, 50, nullptr);
        }
        if (g_nClicks < 2) ++g_nClicks;
    } else {
        g_nClicks = 0;
        KillTimer(m_hWnd, kTimerAreaStep);
    }
}

void CMainDialog::OnLButtonUp() {
    if (g_nClicks == 2 && g_bAreaMode) {
        PlayClickSound();
        KillTimer(m_hWnd, kTimerAreaStep);
        FinishAreaSelection();
        g_nClicks = 0;
    }
    if (!g_bAreaMode) KillTimer(m_hWnd, kTimerAreaStep);
}

void CMainDialog::FinishAreaSelection() {
    if (!g_bAreaMode) return;
    ClipRectToScreen(g_rcCapture, g_cxScreen, g_cyScreen);
    g_nClicks = 0;
    InstallMouseHook(m_hWndHook, 0);
    InvalidateScreen();
    m_bAreaStarted = false;
    SetTimer(m_hWnd, kTimerCapture, 300, nullptr);
}
