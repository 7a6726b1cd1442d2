// CMainWindowHost: the one way back to the main window for the layers below it. The main
// dialog implements it; its capture driver gets it at Attach, the edit windows at SetEditHost.
// What the main window's handle is needed for (timers, mouse capture, posted requests) goes
// through it, so the handle itself is held by the dialog alone.
#pragma once

#include "base/wintypes.h"
#include "image/PackedDib.h"

#include <string>

class CMainWindowHost {
public:
    // The main window: its timers and mouse capture are the capture driver's.
    virtual HWND MainWindow() const = 0;

    // ---- What the capture driver asks ----
    // ShowWindow on the main window: SW_HIDE, SW_RESTORE, SW_SHOWMINIMIZED.
    virtual void ShowMainWindow(int nCmdShow) = 0;
    virtual void HideEditWindows() = 0;
    virtual void RestoreEditWindows() = 0;
    // Keytrap's mouse hook on or off.
    virtual void SetMouseHook(bool bInstall) = 0;
    virtual void PlayClick() = 0;
    // A screen or window capture has started: the preview is redrawn.
    virtual void OnCaptureStarted() = 0;
    // The new current image is ready: the preview shows it, and it counts as unsaved.
    virtual void OnImageTaken() = 0;
    // An own picture (CCaptureDriver::BeginOwnPicture) was taken: a 24-bit packed image, the
    // host's from now on. The current image and everything shown are as they were.
    virtual void OnOwnPictureTaken(CDibBlock picture) = 0;
    // The countdown of a delayed capture: seconds left, 0 when it ends or is cancelled (the
    // count goes from wherever it is shown before the picture is taken).
    virtual void ShowCountdown(int nSecondsLeft) = 0;
    // A countdown was called off (Escape, the same command, or another capture in its place).
    virtual void OnDelayCancelled() = 0;
    // A capture ended without a picture and the program goes on: its memory could not be made
    // (the user has been told), or there was nothing to capture (reason says what; null when a
    // box has said it).
    virtual void OnCaptureFailed(const char* reason) = 0;
    // A picture's memory could not be made (a capture, a hand-over, a conversion): the program
    // ends. The main window, and with bAlsoEditWindow the current edit window, are destroyed.
    virtual void OnFatalFailure(bool bAlsoEditWindow) = 0;
    // ---- What the edit windows ask ----
    // The Open dialog of image files; true with the full path when the user chose one.
    virtual bool RunOpenDialog(std::string* path) = 0;
    // The check mark of the main window's Color Depth menu on depth.
    virtual void CheckDepth(int depth) = 0;
    // An edit window's picture is becoming the current image: a window capture stops choosing
    // its window.
    virtual void EndWindowCapture() = 0;
    // It has become the current image: it counts as shown and unsaved, and an area or screen
    // capture that was under way is dropped.
    virtual void OnImageHandedOver() = 0;
    // A GIF save from an edit window took its picture at 8 bits: so do the captures after it.
    virtual void EnterEightBitMode() = 0;
    // Posted to the main window: save the current edit window's picture (with the Save dialog,
    // or the quick save's without one), print the current image (hwndFrom, the edit window that
    // asks, owns the print's dialogs), repaint.
    virtual void RequestSave() = 0;
    virtual void RequestQuickSave() = 0;
    virtual void RequestPrint(HWND hwndFrom) = 0;
    virtual void RequestRepaint() = 0;
    // The capture driver's screen timer started again (elapse ms): with no full-screen capture
    // pending it takes nothing and stops itself. The crop selection's end needs it.
    virtual void RestartScreenTimer(UINT elapse) = 0;
    // The capture driver's window tracking stopped (the hand-over's start).
    virtual void StopWindowTracking() = 0;

protected:
    ~CMainWindowHost() = default;
};
