// The three capture commands and the timers and clicks that drive them.
#include "capture/CaptureDriver.h"

#include "base/Screen.h"
#include "capture/CaptureRules.h"
#include "capture/CaptureState.h"
#include "capture/Overlay.h"
#include "image/GlobalsWin.h"

#include <utility>

namespace {
// A COLORREF is laid out as 0x00BBGGRR, so the high colour byte is blue.
const COLORREF kHighlightColour = 0x00FF0000;  // blue
const int kHighlightWidth = 5;
}  // namespace

void CCaptureDriver::Attach(CMainWindowHost* host) {
    m_pHost = host;
    // No band drawn yet, no corner chosen.
    g_selectionBand.m_ptAnchor = POINT{};
    g_selectionBand.m_ptCursor = POINT{};
    g_selectionBand.m_bFirstStep = true;
    CDcOwner display = CDcOwner::Display();
    m_hdcScreenCopy.Create(display);
}

// The host pointer is cleared last, since Wnd() and the host calls on the way depend on it.
// CancelDelay stops the countdown's timer, which lies outside the loop's range. A second call
// finds no host and does nothing.
void CCaptureDriver::Detach() {
    if (!m_pHost) return;
    CancelDelay(false);
    if (GetCapture() == Wnd()) ReleaseCapture();
    for (UINT id = kFirstCaptureTimer; id <= kLastCaptureTimer; ++id) KillTimer(Wnd(), id);
    m_pHost->SetMouseHook(false);
    m_hdcScreenCopy.Destroy();
    m_pHost = nullptr;
}

void CCaptureDriver::RestartScreenTimer(UINT elapse) {
    if (m_pHost) SetTimer(Wnd(), kTimerScreen, elapse, nullptr);
}

void CCaptureDriver::StopWindowTracking() {
    if (m_pHost) KillTimer(Wnd(), kTimerTrack);
}

// A repeated call returns at once; saving again would replace the user's rectangle with the own
// picture's.
void CCaptureDriver::BeginOwnPicture() {
    if (m_bOwnPicture) return;
    m_bOwnPicture = true;
    m_rcUserCapture = g_rcCapture;
    m_cxUserLimit = g_cxCaptureLimit;
    m_cyUserLimit = g_cyCaptureLimit;
}

// While detached there are no timers to stop, but the flags and the user's rectangle are still put
// back.
void CCaptureDriver::EndOwnPicture() {
    if (!m_bOwnPicture) return;
    if (m_pHost) {
        CancelPending();
        KillTimer(Wnd(), kTimerScreen);
        // CancelPending returns early when no window or area capture waits, yet a foreground
        // capture may have set this timer, so it is stopped here as well.
        KillTimer(Wnd(), kTimerCapture);
    }
    m_bScreenReady = true;
    m_bCaptureDue = false;
    g_bFullScreen = false;
    m_bOwnPicture = false;
    g_rcCapture = m_rcUserCapture;
    g_cxCaptureLimit = m_cxUserLimit;
    g_cyCaptureLimit = m_cyUserLimit;
}

void CCaptureDriver::EndWindowCapture() { g_bWindowCapture = false; }

void CCaptureDriver::DropAreaAndScreenCapture() {
    g_bAreaMode = false;
    g_bFullScreen = false;
}

// The timer is left running: its tick finds the flag cleared, makes m_bScreenReady true again and
// takes no picture.
void CCaptureDriver::DropScreenCapture() { g_bFullScreen = false; }

// Both window flags are needed. The click sets m_bWindowReady while g_bWindowCapture still holds,
// and EndWindowCapture clears g_bWindowCapture while m_bWindowReady may still be false.
bool CCaptureDriver::CapturePending() const { return g_bWindowCapture || !m_bWindowReady || g_bAreaMode; }

// Needs an attached host once something is pending. Flags, press count, targets and band all go
// back to their idle values, so the next command starts as after a fresh start.
void CCaptureDriver::CancelPending() {
    if (!CapturePending()) return;
    m_pHost->SetMouseHook(false);
    if (GetCapture() == Wnd()) ReleaseCapture();
    // Everything but the screen capture's own delay belongs to the window or area capture.
    for (UINT id = kTimerCapture; id <= kLastCaptureTimer; ++id) KillTimer(Wnd(), id);
    m_bCaptureDue = false;
    ReleaseScreenCopy();
    m_hpenHighlight.Reset();
    m_bWindowReady = true;
    m_bAreaStarted = false;
    m_bFirstHighlight = true;
    g_bWindowCapture = false;
    g_bAreaMode = false;
    m_nClicks = 0;
    g_hwndTarget = nullptr;
    m_hwndPrevTarget = nullptr;
    g_selectionBand.Restart();
    InvalidateScreen();  // the highlight or the band goes with the repaint
}

bool CCaptureDriver::DelayCommand(CaptureKind kind) {
    // The command is being run by OnDelayTick at the end of its count; without this test it would
    // start another countdown instead of capturing.
    if (m_bRunningDelayed) return false;
    if (DelayPending()) {
        const bool bSame = kind == m_delayedKind;
        // The windows come back when no new count follows, that is for the same command or when
        // the delay has since been set to 0. With a delay of 5, Window chosen while Screen has 3
        // seconds left leaves them minimized and counts from 5 again.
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
    RegisterHotKey(Wnd(), kDelayEscapeHotKey, 0, VK_ESCAPE);
    SetTimer(Wnd(), kTimerDelay, 1000, nullptr);
    m_pHost->ShowCountdown(m_nDelayLeft);
    return true;
}

void CCaptureDriver::CancelDelay(bool bRestore) {
    if (!DelayPending()) return;
    KillTimer(Wnd(), kTimerDelay);
    UnregisterHotKey(Wnd(), kDelayEscapeHotKey);
    // Zeroed before the host is called, so that DelayPending() is already false for anything the
    // host does in return.
    m_nDelayLeft = 0;
    m_pHost->ShowCountdown(0);
    if (bRestore) {
        m_pHost->ShowMainWindow(SW_RESTORE);
        m_pHost->RestoreEditWindows();
    }
    m_pHost->OnDelayCancelled();
}

void CCaptureDriver::OnHotKey(int id) {
    if (id == kDelayEscapeHotKey) CancelDelay();
}

void CCaptureDriver::OnDelayTick() {
    // KillTimer does not remove a WM_TIMER already in the queue, so a tick can still arrive after
    // the countdown was cancelled.
    if (!DelayPending()) {
        KillTimer(Wnd(), kTimerDelay);
        return;
    }
    // With a delay of 3 the first two ticks show 2 and 1, and the third runs the command.
    if (--m_nDelayLeft > 0) {
        m_pHost->ShowCountdown(m_nDelayLeft);
        return;
    }
    // Done here rather than through CancelDelay, which would report a cancelled delay to the host.
    KillTimer(Wnd(), kTimerDelay);
    UnregisterHotKey(Wnd(), kDelayEscapeHotKey);
    m_bRunningDelayed = true;
    switch (m_delayedKind) {
    case CaptureKind::Screen: OnCaptureScreen(); break;
    case CaptureKind::Window: OnCaptureWindow(); break;
    case CaptureKind::Area: OnSelectArea(); break;
    case CaptureKind::Foreground: OnCaptureForeground(); break;
    }
    m_bRunningDelayed = false;
    // The count goes once the command has started (an area then takes its clicks), and before
    // the command's own timers take any picture.
    m_pHost->ShowCountdown(0);
}

// Hides the windows and starts the wait; OnTimer takes the picture and sets m_bScreenReady again.
// Until then a repeated command stops at that flag, so the timer is not started afresh.
void CCaptureDriver::OnCaptureScreen() {
    if (DelayCommand(CaptureKind::Screen)) return;
    // A window or area capture still waiting for its clicks would go on holding the mouse.
    CancelPending();
    g_bFromCaptureCommand = true;
    g_bFullScreen = true;
    m_pHost->HideEditWindows();
    if (!m_bScreenReady) return;  // a screen capture is already waiting
    m_pHost->PlayClick();
    m_pHost->ShowMainWindow(SW_HIDE);
    SetTimer(Wnd(), kTimerScreen, 200, nullptr);
    g_bSplash = false;
    g_bWindowCapture = false;
    m_bScreenReady = false;
    m_pHost->OnCaptureStarted();
}

// Starts a chain of timers. kTimerScreenCopy saves the screen, kTimerTrack then frames the window
// under the cursor until OnLButtonDown picks it, and kTimerAfterClick leads through RepeatCapture
// to kTimerCapture, which takes the picture.
void CCaptureDriver::OnCaptureWindow() {
    if (DelayCommand(CaptureKind::Window)) return;
    // Area selection uses the same mouse hook and g_rcCapture, so it has to end before a window is
    // chosen.
    if (g_bAreaMode) CancelPending();
    g_bFromCaptureCommand = true;
    m_pHost->HideEditWindows();
    if (!m_bWindowReady) return;
    g_bFullScreen = false;
    // After a countdown the screen stays as the user arranged it: no restore that would take
    // the focus (and close an open menu) before the window is picked.
    if (!m_bRunningDelayed) {
        SetWindowPos(Wnd(), nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
        m_pHost->ShowMainWindow(SW_RESTORE);
    }
    m_pHost->PlayClick();
    m_bFirstHighlight = true;
    g_bSplash = false;
    g_bWindowCapture = true;
    SetCapture(Wnd());
    m_pHost->ShowMainWindow(SW_SHOWMINIMIZED);
    m_hwndPrevTarget = nullptr;
    m_pHost->SetMouseHook(true);
    // The copy has to come before tracking: it must show the screen without frames, because old
    // frames are erased from it.
    SetTimer(Wnd(), kTimerScreenCopy, 100, nullptr);
    m_bWindowReady = false;
    m_pHost->OnCaptureStarted();
}

// Sets up the mode and leaves the rest to the mouse. The first press fixes the anchor and starts
// the step timer, and the release after the second press ends the selection.
void CCaptureDriver::OnSelectArea() {
    if (DelayCommand(CaptureKind::Area)) return;
    if (g_bWindowCapture || !m_bWindowReady) CancelPending();
    g_bFromCaptureCommand = true;
    m_pHost->HideEditWindows();
    g_bFullScreen = false;
    m_pHost->PlayClick();
    m_pHost->SetMouseHook(true);
    g_bAreaMode = true;
    m_pHost->ShowMainWindow(SW_SHOWMINIMIZED);
    m_nClicks = 0;
}

// No click is awaited: the rectangle is read now and RepeatCapture takes it after its wait. The
// user's last rectangle is replaced only once the window has passed both checks.
void CCaptureDriver::OnCaptureForeground() {
    if (DelayCommand(CaptureKind::Foreground)) return;
    CancelPending();
    HWND front = GetForegroundWindow();
    RECT rc{};
    if (!front || !IsWindowVisible(front) || !GetWindowRect(front, &rc)) {
        m_pHost->OnCaptureFailed("there is no window in front to capture");
        return;
    }
    // Clipping comes before the empty test, because a window wholly outside the desktop is found
    // by what clipping leaves of it.
    ClipRectToDesk(rc, DesktopRect());
    if (RectIsEmpty(rc)) {
        m_pHost->OnCaptureFailed("the window in front is off the screen");
        return;
    }
    g_bFromCaptureCommand = true;
    g_bFullScreen = false;
    g_bSplash = false;
    g_rcCapture = rc;
    // The limits are the right and bottom edges, not a size: a window from x = 100 to x = 500
    // gives 500, not 400.
    g_cxCaptureLimit = rc.right;
    g_cyCaptureLimit = rc.bottom;
    m_pHost->PlayClick();
    RepeatCapture();
}

bool CCaptureDriver::RepeatCapture() {
    if (RectIsEmpty(g_rcCapture)) return false;
    // While this flag is set, OnTimer stops the capture timers at every tick, so it has to be
    // cleared before the timer starts.
    g_bSplash = false;
    SetTimer(Wnd(), kTimerCapture, 200, nullptr);
    m_bCaptureDue = true;
    return true;
}

// Timers repeat until killed, so the waits kill their own timer once TwoTickRule lets them
// through. Tracking and the area step run on until a click or a cancel stops them. The waits share
// one tick counter, m_nTicks.
void CCaptureDriver::OnTimer(UINT nIDEvent, const CaptureRequest& request) {
    // The desktop window's DC: it reads and draws the screen also where CreateDC("DISPLAY") does
    // neither (Wine without its virtual desktop).
    CWindowDcOwner display(nullptr, CWindowDcOwner::Client);
    // TrackWindow sets this flag when it cannot read a window's rectangle. The loop does not reach
    // kTimerDelay, so a running countdown goes on.
    if (g_bSplash) {
        // A step failed: stop everything so that new captures can start.
        for (UINT id = kFirstCaptureTimer; id <= kLastCaptureTimer; ++id) KillTimer(Wnd(), id);
        m_bScreenReady = true;
        m_bWindowReady = true;
        m_bCaptureDue = false;
    }
    switch (nIDEvent) {
    case kTimerDelay:
        OnDelayTick();
        break;
    case kTimerScreen:
        if (!TwoTickRule(m_nTicks)) break;
        KillTimer(Wnd(), kTimerScreen);
        m_bScreenReady = true;
        // The flag may have been cleared during the wait, by DropScreenCapture for one; the timer
        // then ends without a picture.
        if (g_bFullScreen) TakeCapture(request);
        break;
    case kTimerCapture:
        if (!TwoTickRule(m_nTicks)) break;
        // The picture is taken before the main window is restored, so that the window does not
        // appear in it.
        TakeCapture(request);
        m_pHost->ShowMainWindow(SW_RESTORE);
        if (!g_bAreaMode) KillTimer(Wnd(), kTimerTrack);
        KillTimer(Wnd(), kTimerCapture);
        m_bCaptureDue = false;
        break;
    case kTimerTrack:
        TrackWindow(display);
        break;
    case kTimerScreenCopy:
        if (!TwoTickRule(m_nTicks)) break;
        if (m_hdcScreenCopy) {
            // Every monitor: the copy's (0, 0) is the desktop's top-left corner.
            m_rcScreenCopy = DesktopRect();
            CBitmapOwner copy = CompatibleBitmap(display, RectWidth(m_rcScreenCopy), RectHeight(m_rcScreenCopy));
            // If no bitmap could be made, the slot keeps what it held and the chain goes on.
            if (copy) {
                m_hdcScreenCopy.Put(std::move(copy));  // the previous copy goes
                // The desktop's corner can be negative. With a monitor to the left starting at x =
                // -1920, column 0 of the copy is screen x = -1920, and a frame at x = -1900 lies
                // in column 20. TrackWindow subtracts the same corner when it copies back.
                BitBlt(m_hdcScreenCopy, 0, 0, RectWidth(m_rcScreenCopy), RectHeight(m_rcScreenCopy), display,
                       m_rcScreenCopy.left, m_rcScreenCopy.top, SRCCOPY);
            }
        }
        if (g_bAreaMode)
            SetTimer(Wnd(), kTimerAreaStep, 1, nullptr);
        else
            SetTimer(Wnd(), kTimerTrack, 100, nullptr);
        KillTimer(Wnd(), kTimerScreenCopy);
        break;
    case kTimerAfterClick:
        if (!TwoTickRule(m_nTicks)) break;
        KillTimer(Wnd(), kTimerAfterClick);
        // Tracking left the clicked window's rectangle in g_rcCapture, so repeating the last
        // rectangle captures that window.
        RepeatCapture();
        break;
    case kTimerAreaStep:
        g_selectionBand.Step(&g_rcCapture);
        break;
    default:
        break;
    }
}

// One tick of window tracking: the blue frame follows the window under the cursor, and the
// frame of the window left behind is copied away from the screen copy.
void CCaptureDriver::TrackWindow(HDC display) {
    // Read again because the window may have moved since the last tick. If it is gone the call
    // fails and the rectangle stored at that tick still serves for erasing.
    if (m_hwndPrevTarget) GetWindowRect(m_hwndPrevTarget, &m_rcLastHighlight);
    POINT cursor;
    if (GetCursorPos(&cursor)) g_hwndTarget = WindowFromPoint(cursor);
    if (g_hwndTarget) {
        if (!GetWindowRect(g_hwndTarget, &g_rcCapture)) {
            g_bSplash = true;
        } else {
            const RECT desk = DesktopRect();
            ClipRectToDesk(g_rcCapture, desk);
            g_cxCaptureLimit = g_rcCapture.right;
            g_cyCaptureLimit = g_rcCapture.bottom;
            ClipRectToDesk(m_rcLastHighlight, desk);
            m_hpenHighlight.Reset(CreatePen(PS_SOLID, kHighlightWidth, kHighlightColour));
            // Rectangle fills its inside with the current brush; the null brush leaves the
            // window's content visible.
            m_hbrHighlight = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
            {
                // The guards end with this block, before the pen is released below: GDI does not
                // delete a pen that is still selected into a DC.
                CSelectGuard penSelected(display, m_hpenHighlight);
                CSelectGuard brushSelected(display, m_hbrHighlight);
                RECT frame = HighlightFrame(g_rcCapture);
                Rectangle(display, frame.left, frame.top, frame.right, frame.bottom);
                g_bWindowCapture = true;
                SetFocus(Wnd());
            }  // pen and brush back out of the DC
            // While the target stays the same its frame is simply drawn again. That also repairs,
            // at the next tick, any part of a new frame that erasing the old one wiped out.
            if (m_hwndPrevTarget != g_hwndTarget) {
                // At the first tick no frame has been drawn yet, so there is nothing to erase.
                if (!m_bFirstHighlight) {
                    // Erase the old frame from the copy of the screen taken before tracking.
                    BitBlt(display, m_rcLastHighlight.left, m_rcLastHighlight.top, m_rcLastHighlight.right - m_rcLastHighlight.left,
                           m_rcLastHighlight.bottom - m_rcLastHighlight.top, m_hdcScreenCopy,
                           m_rcLastHighlight.left - m_rcScreenCopy.left, m_rcLastHighlight.top - m_rcScreenCopy.top, SRCCOPY);
                }
                m_bFirstHighlight = false;
            }
        }
    }
    m_rcLastHighlight = g_rcCapture;
    m_hwndPrevTarget = g_hwndTarget;
    m_hpenHighlight.Reset();
    m_hbrHighlight = nullptr;
}

// The copy DC gets its own first bitmap back and the screen copy is deleted.
void CCaptureDriver::ReleaseScreenCopy() { m_hdcScreenCopy.Put(CBitmapOwner()); }

// In window mode a press picks the window that the last tracking tick found; in area mode it is
// counted, and the first one sets the anchor. Outside area mode the count and the step timer are
// reset.
void CCaptureDriver::OnLButtonDown() {
    if (g_bWindowCapture) {
        if (g_hwndTarget) {
            // GetParent also returns the owner of a popup, so an owned dialog takes this branch
            // like a child control. A window with neither is raised to the top instead, so that
            // others do not cover it in the picture.
            if (GetParent(g_hwndTarget)) {
                SetFocus(GetParent(g_hwndTarget));
                SetWindowPos(Wnd(), nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
            } else {
                SetWindowPos(g_hwndTarget, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            }
        }
        if (g_bPaletteDevice) PostMessageA(HWND_BROADCAST, WM_PALETTECHANGED, 0, 0);
        InvalidateScreen();
        // Tracking stops before the wait, or its next tick would draw the frame back onto the
        // screen. The copy can go after that, since erasing frames was its use.
        KillTimer(Wnd(), kTimerTrack);
        ReleaseScreenCopy();
        SetTimer(Wnd(), kTimerAfterClick, 500, nullptr);
        ReleaseCapture();
        m_bWindowReady = true;
        m_pHost->SetMouseHook(false);
    }
    if (g_bAreaMode) {
        if (m_nClicks == 0 && !m_bAreaStarted) {
            m_pHost->PlayClick();
            CSelectionBand& band = g_selectionBand;
            // Emptied first so that no edge of the previous capture remains when the anchor is
            // filled in as the left and top.
            SetRectEmpty(&g_rcCapture);
            SetRectEmpty(&band.m_rcLastBand);
            GetCursorPos(&band.m_ptAnchor);
            g_rcCapture.left = band.m_ptAnchor.x;
            g_rcCapture.top = band.m_ptAnchor.y;
            band.m_ptCursor = band.m_ptAnchor;
            band.Restart();
            m_bAreaStarted = true;
            SetTimer(Wnd(), kTimerAreaStep, 50, nullptr);
        }
        // Capped so that the equality test in OnLButtonUp still holds if a release was missed and
        // a third press follows.
        if (m_nClicks < 2) ++m_nClicks;
    } else {
        m_nClicks = 0;
        KillTimer(Wnd(), kTimerAreaStep);
    }
}

void CCaptureDriver::OnLButtonUp() {
    // The first press makes the count 1 and its release does nothing; the second makes it 2 and
    // its release finishes. Dragging with a single press therefore does not end the selection.
    if (m_nClicks == 2 && g_bAreaMode) {
        m_pHost->PlayClick();
        // Stopped before the rectangle is clipped, as a further step is handed g_rcCapture and
        // could change it.
        KillTimer(Wnd(), kTimerAreaStep);
        FinishAreaSelection();
        m_nClicks = 0;
    }
    if (!g_bAreaMode) KillTimer(Wnd(), kTimerAreaStep);
}

// g_bAreaMode stays set, so CapturePending() remains true during the 300 ms wait and CancelPending
// can still call the picture off.
void CCaptureDriver::FinishAreaSelection() {
    if (!g_bAreaMode) return;
    ClipRectToDesk(g_rcCapture, DesktopRect());
    m_nClicks = 0;
    m_pHost->SetMouseHook(false);
    InvalidateScreen();
    m_bAreaStarted = false;
    SetTimer(Wnd(), kTimerCapture, 300, nullptr);
    m_bCaptureDue = true;
}
