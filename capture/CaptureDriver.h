// CCaptureDriver: the three capture commands and the timers and clicks that drive them. The main
// window owns one, hands it its messages, and hears back through CCaptureHost; the driver owns
// its timers (on the main window), its state and its GDI objects, and never destroys a window.
#pragma once

#include "base/wintypes.h"
#include "framework/GdiOwners.h"

// Timers of the main window, all the driver's.
enum CaptureTimer : UINT {
    kTimerScreen = 1,      // delay before a screen capture (200 ms)
    kTimerCapture = 2,     // capture after the window click or the area selection (200 or 300 ms)
    kTimerTrack = 3,       // window tracking (100 ms)
    kTimerScreenCopy = 4,  // screen copy before window tracking (100 ms)
    kTimerAfterClick = 5,  // delay after the window click (500 ms)
    kTimerAreaStep = 6,    // area selection step (50 ms, 1 ms after a screen copy)
    kFirstCaptureTimer = kTimerScreen,
    kLastCaptureTimer = kTimerAreaStep,
    kTimerDelay = 7,  // the countdown of a delayed capture (1 s), outside the capture's own timers
};

// The main window's hot key that exists only while a countdown runs: Escape cancels it without
// Tessary taking the focus (a menu the user opened for the picture stays open).
const int kDelayEscapeHotKey = 0x7E01;

enum class CaptureKind { Screen, Window, Area };

// The start of every new capture image, also an edit window's hand-over: the previous image
// goes (its bitmap out of its DC first) and a new memory DC compatible with display comes. On a
// palette display the image palette becomes a fresh copy of the system palette, and the owner
// returned holds a second copy to read the screen through; elsewhere it holds none.
CPaletteOwner BeginCaptureImage(HDC display);

// What the driver asks of the window that owns it.
class CCaptureHost {
public:
    // ShowWindow on the main window: SW_HIDE, SW_RESTORE, SW_SHOWMINIMIZED.
    virtual void ShowMainWindow(int nCmdShow) = 0;
    virtual void HideEditWindows() = 0;
    virtual void RestoreEditWindows() = 0;
    // Keytrap's mouse hook on or off.
    virtual void SetMouseHook(bool bInstall) = 0;
    virtual void PlayClick() = 0;
    // A screen or window capture has started: the preview is redrawn.
    virtual void OnCaptureStarted() = 0;
    // The new current image is ready: the preview shows it.
    virtual void OnImageTaken() = 0;
    // The capture's memory could not be made: the program ends (the main window, and with
    // bAlsoEditWindow the current edit window, are destroyed).
    virtual void OnFatalFailure(bool bAlsoEditWindow) = 0;
    // The countdown of a delayed capture: seconds left, 0 when it ends or is cancelled (the
    // count goes from wherever it is shown before the picture is taken).
    virtual void ShowCountdown(int /*nSecondsLeft*/) {}
    // The current edit window's image was stretched with its Resize dialog: a capture that
    // does not come from a capture command takes the stretched size (g_cxResized x g_cyResized).
    virtual bool EditImageResized() = 0;

protected:
    ~CCaptureHost() = default;
};

class CCaptureDriver {
public:
    CCaptureDriver() = default;
    CCaptureDriver(const CCaptureDriver&) = delete;
    CCaptureDriver& operator=(const CCaptureDriver&) = delete;

    // From the main window's start-up to its end: its timers and mouse capture are on hwndMain.
    void Attach(HWND hwndMain, CCaptureHost* host);
    // Ends whatever is under way (timers, mouse capture, hook) and releases the screen copy.
    void Detach();

    // Seconds between a capture command and its start (0: none), for the commands after it.
    void SetDelay(int nSeconds) { m_nDelay = nSeconds > 0 ? nSeconds : 0; }
    // Captures draw the mouse pointer into the picture.
    void SetIncludePointer(bool bInclude) { m_bIncludePointer = bInclude; }
    // A countdown is running.
    bool DelayPending() const { return m_nDelayLeft > 0; }
    // Ends a countdown; the main window comes back unless another capture takes its place.
    void CancelDelay(bool bRestore = true);
    // WM_HOTKEY: Escape during a countdown.
    void OnHotKey(int id);

    // Command handlers of 1022, 1021 and 1046.
    void OnCaptureScreen();
    void OnCaptureWindow();
    void OnSelectArea();
    // Message handlers: the point of a click is not used (the hook posts 0), the cursor is read.
    void OnTimer(UINT nIDEvent);
    void OnLButtonDown();
    void OnLButtonUp();
    void FinishAreaSelection();
    // The capture of g_rcCapture (or the whole screen) becomes the current image.
    BOOL TakeCapture();
    // The main window's OK (Enter, or the click that picked a window): the last rectangle is
    // captured again after 200 ms. Before the first capture there is none: false, nothing done.
    bool RepeatCapture();

    // A window or area capture waiting for its clicks is ended as if it had never started:
    // mouse hook off, mouse capture released, its timers stopped, highlight or band erased.
    void CancelPending();
    bool CapturePending() const;

private:
    // The delay's part of a capture command: true when the command is the delay's (its
    // countdown started, replaced another, or the same command cancelled it).
    bool DelayCommand(CaptureKind kind);
    void OnDelayTick();

    void TrackWindow(HDC display);
    void ReleaseScreenCopy();
    BOOL FailFatally(bool bAlsoEditWindow);

    HWND m_hWnd = nullptr;
    CCaptureHost* m_pHost = nullptr;

    bool m_bIncludePointer = false;
    int m_nDelay = 0;
    int m_nDelayLeft = 0;
    CaptureKind m_delayedKind = CaptureKind::Screen;
    bool m_bRunningDelayed = false;  // the command runs at the end of its countdown

    bool m_bScreenReady = true;
    bool m_bWindowReady = true;
    bool m_bAreaStarted = false;
    int m_nTicks = 0;
    bool m_bFirstHighlight = true;
    CPenOwner m_hpenHighlight;
    HBRUSH m_hbrHighlight = nullptr;  // a stock brush
    // The screen as it was before window tracking drew on it; its bitmap is the screen copy.
    CBitmapSlot m_hdcScreenCopy;
};
