// The three capture commands and the timers and clicks that drive them.
#include "capture/CaptureDriver.h"

#include "base/Screen.h"
#include "capture/CaptureRules.h"
#include "capture/CaptureState.h"
#include "capture/Overlay.h"
#include "image/GlobalsWin.h"

#include <utility>

namespace {
const COLORREF kHighlightColour = 0x00FF0000;  // blue
const int kHighlightWidth = 5;
}  // namespace

void CCaptureDriver::Attach(HWND hwndMain, CCaptureHost* host) {
    m_hWnd = hwndMain;
    m_pHost = host;
    CDcOwner display = CDcOwner::Display();
    m_hdcScreenCopy.Create(display);
}

void CCaptureDriver::Detach() {
    if (!m_hWnd) return;
    CancelDelay(false);
    if (GetCapture() == m_hWnd) ReleaseCapture();
    for (UINT id = kFirstCaptureTimer; id <= kLastCaptureTimer; ++id) KillTimer(m_hWnd, id);
    if (m_pHost) m_pHost->SetMouseHook(false);
    m_hdcScreenCopy.Destroy();
    m_hWnd = nullptr;
    m_pHost = nullptr;
}

bool CCaptureDriver::CapturePending() const { return g_bWindowCapture || !m_bWindowReady || g_bAreaMode; }

void CCaptureDriver::CancelPending() {
    if (!CapturePending()) return;
    m_pHost->SetMouseHook(false);
    if (GetCapture() == m_hWnd) ReleaseCapture();
    // Everything but the screen capture's own delay belongs to the window or area capture.
    for (UINT id = kTimerCapture; id <= kLastCaptureTimer; ++id) KillTimer(m_hWnd, id);
    ReleaseScreenCopy();
    m_hpenHighlight.Reset();
    m_bWindowReady = true;
    m_bAreaStarted = false;
    m_bFirstHighlight = true;
    g_bWindowCapture = false;
    g_bAreaMode = false;
    g_nClicks = 0;
    g_hwndTarget = nullptr;
    g_hwndPrevTarget = nullptr;
    g_bFirstBandStep = true;
    g_szLastLabel[0] = '\0';
    g_nLastLabelLen = 0;
    InvalidateScreen();  // the highlight or the band goes with the repaint
}

bool CCaptureDriver::DelayCommand(CaptureKind kind) {
    if (m_bRunningDelayed) return false;
    if (DelayPending()) {
        const bool bSame = kind == m_delayedKind;
        CancelDelay(bSame || m_nDelay == 0);
        if (bSame) return true;  // the same command again: the countdown is called off
    }
    if (m_nDelay == 0) return false;
    // What waits for clicks goes before the count, so that the count alone is pending.
    CancelPending();
    m_delayedKind = kind;
    m_nDelayLeft = m_nDelay;
    m_pHost->HideEditWindows();
    m_pHost->ShowMainWindow(SW_SHOWMINIMIZED);
    RegisterHotKey(m_hWnd, kDelayEscapeHotKey, 0, VK_ESCAPE);
    SetTimer(m_hWnd, kTimerDelay, 1000, nullptr);
    m_pHost->ShowCountdown(m_nDelayLeft);
    return true;
}

void CCaptureDriver::CancelDelay(bool bRestore) {
    if (!DelayPending()) return;
    KillTimer(m_hWnd, kTimerDelay);
    UnregisterHotKey(m_hWnd, kDelayEscapeHotKey);
    m_nDelayLeft = 0;
    m_pHost->ShowCountdown(0);
    if (bRestore) {
        m_pHost->ShowMainWindow(SW_RESTORE);
        m_pHost->RestoreEditWindows();
    }
}

void CCaptureDriver::OnHotKey(int id) {
    if (id == kDelayEscapeHotKey) CancelDelay();
}

void CCaptureDriver::OnDelayTick() {
    if (!DelayPending()) {
        KillTimer(m_hWnd, kTimerDelay);
        return;
    }
    if (--m_nDelayLeft > 0) {
        m_pHost->ShowCountdown(m_nDelayLeft);
        return;
    }
    KillTimer(m_hWnd, kTimerDelay);
    UnregisterHotKey(m_hWnd, kDelayEscapeHotKey);
    m_bRunningDelayed = true;
    switch (m_delayedKind) {
    case CaptureKind::Screen: OnCaptureScreen(); break;
    case CaptureKind::Window: OnCaptureWindow(); break;
    case CaptureKind::Area: OnSelectArea(); break;
    }
    m_bRunningDelayed = false;
    // The count goes once the command has started (an area then takes its clicks), and before
    // the command's own timers take any picture.
    m_pHost->ShowCountdown(0);
}

void CCaptureDriver::OnCaptureScreen() {
    if (DelayCommand(CaptureKind::Screen)) return;
    // A window or area capture still waiting for its clicks would go on holding the mouse.
    CancelPending();
    g_bFromCaptureCommand = true;
    g_bResizedImage = false;
    g_bFullScreen = true;
    m_pHost->HideEditWindows();
    if (!m_bScreenReady) return;  // a screen capture is already waiting
    m_pHost->PlayClick();
    m_pHost->ShowMainWindow(SW_HIDE);
    SetTimer(m_hWnd, kTimerScreen, 200, nullptr);
    g_bSplash = false;
    g_bWindowCapture = false;
    m_bScreenReady = false;
    m_pHost->OnCaptureStarted();
}

void CCaptureDriver::OnCaptureWindow() {
    if (DelayCommand(CaptureKind::Window)) return;
    if (g_bAreaMode) CancelPending();
    g_bResizedImage = false;
    g_bFromCaptureCommand = true;
    m_pHost->HideEditWindows();
    if (!m_bWindowReady) return;
    g_bFullScreen = false;
    // After a countdown the screen stays as the user arranged it: no restore that would take
    // the focus (and close an open menu) before the window is picked.
    if (!m_bRunningDelayed) {
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
        m_pHost->ShowMainWindow(SW_RESTORE);
    }
    m_pHost->PlayClick();
    m_bFirstHighlight = true;
    g_bSplash = false;
    g_bWindowCapture = true;
    SetCapture(m_hWnd);
    m_pHost->ShowMainWindow(SW_SHOWMINIMIZED);
    g_hwndPrevTarget = nullptr;
    m_pHost->SetMouseHook(true);
    SetTimer(m_hWnd, kTimerScreenCopy, 100, nullptr);
    m_bWindowReady = false;
    m_pHost->OnCaptureStarted();
}

void CCaptureDriver::OnSelectArea() {
    if (DelayCommand(CaptureKind::Area)) return;
    if (g_bWindowCapture || !m_bWindowReady) CancelPending();
    g_bFromCaptureCommand = true;
    g_bResizedImage = false;
    m_pHost->HideEditWindows();
    g_bFullScreen = false;
    m_pHost->PlayClick();
    m_pHost->SetMouseHook(true);
    g_bAreaMode = true;
    m_pHost->ShowMainWindow(SW_SHOWMINIMIZED);
    g_nClicks = 0;
}

bool CCaptureDriver::RepeatCapture() {
    if (RectIsEmpty(g_rcCapture)) return false;
    g_bSplash = false;
    SetTimer(m_hWnd, kTimerCapture, 200, nullptr);
    return true;
}

void CCaptureDriver::OnTimer(UINT nIDEvent) {
    CDcOwner display = CDcOwner::Display();
    if (g_bSplash) {
        // A step failed: stop everything so that new captures can start.
        for (UINT id = kFirstCaptureTimer; id <= kLastCaptureTimer; ++id) KillTimer(m_hWnd, id);
        m_bScreenReady = true;
        m_bWindowReady = true;
    }
    switch (nIDEvent) {
    case kTimerDelay:
        OnDelayTick();
        break;
    case kTimerScreen:
        if (!TwoTickRule(m_nTicks)) break;
        KillTimer(m_hWnd, kTimerScreen);
        m_bScreenReady = true;
        if (g_bFullScreen) TakeCapture();
        break;
    case kTimerCapture:
        if (!TwoTickRule(m_nTicks)) break;
        TakeCapture();
        m_pHost->ShowMainWindow(SW_RESTORE);
        if (!g_bAreaMode) KillTimer(m_hWnd, kTimerTrack);
        KillTimer(m_hWnd, kTimerCapture);
        break;
    case kTimerTrack:
        TrackWindow(display);
        break;
    case kTimerScreenCopy:
        if (!TwoTickRule(m_nTicks)) break;
        if (m_hdcScreenCopy) {
            CBitmapOwner copy = CompatibleBitmap(display, g_cxScreen, g_cyScreen);
            if (copy) {
                m_hdcScreenCopy.Put(std::move(copy));  // the previous copy goes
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
        RepeatCapture();
        break;
    case kTimerAreaStep:
        SelectionStep();
        break;
    default:
        break;
    }
}

// One tick of window tracking: the blue frame follows the window under the cursor, and the
// frame of the window left behind is copied away from the screen copy.
void CCaptureDriver::TrackWindow(HDC display) {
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
            m_hpenHighlight.Reset(CreatePen(PS_SOLID, kHighlightWidth, kHighlightColour));
            m_hbrHighlight = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
            {
                CSelectGuard penSelected(display, m_hpenHighlight);
                CSelectGuard brushSelected(display, m_hbrHighlight);
                RECT frame = HighlightFrame(g_rcCapture);
                Rectangle(display, frame.left, frame.top, frame.right, frame.bottom);
                g_bWindowCapture = true;
                SetFocus(m_hWnd);
            }  // pen and brush back out of the DC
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
    m_hpenHighlight.Reset();
    m_hbrHighlight = nullptr;
}

// The copy DC gets its own first bitmap back and the screen copy is deleted.
void CCaptureDriver::ReleaseScreenCopy() { m_hdcScreenCopy.Put(CBitmapOwner()); }

void CCaptureDriver::OnLButtonDown() {
    if (g_bWindowCapture) {
        if (g_hwndTarget) {
            if (GetParent(g_hwndTarget)) {
                SetFocus(GetParent(g_hwndTarget));
                SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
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
        m_pHost->SetMouseHook(false);
    }
    if (g_bAreaMode) {
        if (g_nClicks == 0 && !m_bAreaStarted) {
            m_pHost->PlayClick();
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

void CCaptureDriver::OnLButtonUp() {
    if (g_nClicks == 2 && g_bAreaMode) {
        m_pHost->PlayClick();
        KillTimer(m_hWnd, kTimerAreaStep);
        FinishAreaSelection();
        g_nClicks = 0;
    }
    if (!g_bAreaMode) KillTimer(m_hWnd, kTimerAreaStep);
}

void CCaptureDriver::FinishAreaSelection() {
    if (!g_bAreaMode) return;
    ClipRectToScreen(g_rcCapture, g_cxScreen, g_cyScreen);
    g_nClicks = 0;
    m_pHost->SetMouseHook(false);
    InvalidateScreen();
    m_bAreaStarted = false;
    SetTimer(m_hWnd, kTimerCapture, 300, nullptr);
}
