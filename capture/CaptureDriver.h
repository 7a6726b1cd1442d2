// CCaptureDriver: the three capture commands and the timers and clicks that drive them. The main
// window owns one, hands it its messages, and hears back through CMainWindowHost; the driver
// owns its timers (on the main window), its state and its GDI objects, and never destroys a
// window.
#pragma once

#include "base/wintypes.h"
#include "capture/MainWindowHost.h"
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

// Foreground: the window in front, taken as it is (the command line's "window").
enum class CaptureKind { Screen, Window, Area, Foreground };

// What the main window hands the driver with each timer tick, for the capture the tick may
// take: the depth mode, and an edit window's stretched size that a capture which does not
// come from a capture command takes.
struct CaptureRequest {
    bool b8BitMode = false;      // captures are taken at 8 bits
    bool bSlotResized = false;   // the current edit window's image was stretched with its Resize dialog
    bool bImageResized = false;  // the current image came from a stretched edit image (stretched again)
    int cxResized = 0;           // the stretched size
    int cyResized = 0;
};

// What Capture Screen takes: the whole desktop (every monitor), or the monitor under the pointer.
enum class ScreenArea { Desktop, PointerMonitor };

class CCaptureDriver {
public:
    CCaptureDriver() = default;
    CCaptureDriver(const CCaptureDriver&) = delete;
    CCaptureDriver& operator=(const CCaptureDriver&) = delete;

    // From the main window's start-up to its end: its timers and mouse capture are on the
    // host's main window. The selection band starts afresh.
    void Attach(CMainWindowHost* host);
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
    // The window in front as it is, without choosing it with the mouse (after the delay, the
    // one in front then); with none, the host hears OnCaptureFailed.
    void OnCaptureForeground();
    // Message handlers: the point of a click is not used (the hook posts 0), the cursor is read.
    void OnTimer(UINT nIDEvent, const CaptureRequest& request);
    void OnLButtonDown();
    void OnLButtonUp();
    void FinishAreaSelection();
    // The capture of g_rcCapture (or the whole screen) becomes the current image.
    BOOL TakeCapture(const CaptureRequest& request);
    // The main window's OK (Enter, or the click that picked a window): the last rectangle is
    // captured again after 200 ms. Before the first capture there is none: false, nothing done.
    bool RepeatCapture();

    // A window or area capture waiting for its clicks is ended as if it had never started:
    // mouse hook off, mouse capture released, its timers stopped, highlight or band erased.
    void CancelPending();
    bool CapturePending() const;
    // A capture command's picture waits on its timer only (Capture Screen's short wait, the
    // repeat of the last rectangle, the window in front): a picture taken meanwhile as an own
    // picture would take its place.
    bool PictureDue() const { return !m_bScreenReady || m_bCaptureDue; }
    // Presses counted during an area selection, at most 2.
    int Clicks() const { return m_nClicks; }

    // Asked of the main window by the edit windows (through their host): timer 1 started again,
    // window tracking (timer 3) stopped.
    void RestartScreenTimer(UINT elapse);
    void StopWindowTracking();
    // An edit window's picture is being handed over as the new image: a window capture stops
    // choosing its window, and then an area or screen capture that was under way is dropped.
    void EndWindowCapture();
    void DropAreaAndScreenCapture();
    // The Edit command: a full-screen capture still waiting is dropped.
    void DropScreenCapture();

    // The captures from here to EndOwnPicture are pictures of their own (the command line's):
    // each goes to the host (OnOwnPictureTaken) at 24 bits, whatever depth or stretched size
    // the request names, and the current image, the image DCs, the palette and the windows
    // stay as they were. EndOwnPicture gives the user's captures their last rectangle back.
    void BeginOwnPicture();
    // A capture of the own picture's that has not been taken yet (the job was called off during
    // its wait) ends with it: taken later, it would become the user's current image.
    void EndOwnPicture();

    void SetScreenArea(ScreenArea area) { m_screenArea = area; }
    ScreenArea GetScreenArea() const { return m_screenArea; }

private:
    // The delay's part of a capture command: true when the command is the delay's (its
    // countdown started, replaced another, or the same command cancelled it).
    bool DelayCommand(CaptureKind kind);
    void OnDelayTick();

    void TrackWindow(HDC display);
    void ReleaseScreenCopy();
    BOOL FailFatally(bool bAlsoEditWindow);
    // TakeCapture's work for an own picture: the cx x cy pixels at (x, y) of the screen.
    BOOL TakeOwnPicture(HDC screen, int x, int y, int cx, int cy);
    BOOL FailForMemory(int cx, int cy);

    // The host's main window (null while detached): the handle is the host's, not kept here.
    HWND Wnd() const { return m_pHost ? m_pHost->MainWindow() : nullptr; }

    CMainWindowHost* m_pHost = nullptr;
    ScreenArea m_screenArea = ScreenArea::Desktop;

    bool m_bOwnPicture = false;
    RECT m_rcUserCapture{};  // the user's capture rectangle and limits during an own picture
    int m_cxUserLimit = 0;
    int m_cyUserLimit = 0;

    bool m_bIncludePointer = false;
    int m_nDelay = 0;
    int m_nDelayLeft = 0;
    CaptureKind m_delayedKind = CaptureKind::Screen;
    bool m_bRunningDelayed = false;  // the command runs at the end of its countdown

    bool m_bScreenReady = true;
    bool m_bCaptureDue = false;  // the capture timer (after a click, an area, a repeat) is set
    bool m_bWindowReady = true;
    bool m_bAreaStarted = false;
    int m_nTicks = 0;
    bool m_bFirstHighlight = true;
    int m_nClicks = 0;                 // presses counted during an area selection, at most 2
    HWND m_hwndPrevTarget = nullptr;   // window highlighted at the previous tick
    RECT m_rcLastHighlight{};          // its rectangle
    CPenOwner m_hpenHighlight;
    HBRUSH m_hbrHighlight = nullptr;  // a stock brush
    // The screen as it was before window tracking drew on it; its bitmap is the screen copy.
    CBitmapSlot m_hdcScreenCopy;
    RECT m_rcScreenCopy = {};  // the desktop when the copy was taken: where its (0, 0) lies
};
