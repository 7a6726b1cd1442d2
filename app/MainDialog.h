// CMainDialog: the main window, a modal dialog on template 102 with the eight capture and file
// buttons, the preview pane and its scroll bars, the tray icon and the dialog's menu. Its
// handlers live by subject: start-up, shut-down, routing and the commands it hands on in
// MainDialog.cpp, buttons and preview in Preview.cpp, edit windows in EditCommand.cpp; the
// captures are its capture driver's (capture/), which it hands their messages. It is the
// host (CMainWindowHost) of both its capture driver and the edit windows.
#pragma once

#include "app/CommandLine.h"
#include "app/Countdown.h"
#include "app/TrayIcon.h"
#include "base/ClickSound.h"
#include "capture/CaptureDriver.h"
#include "edit/EditState.h"
#include "framework/Dialog.h"
#include "framework/Subclass.h"

#include <memory>
#include <string>
#include <vector>

class CMainDialog : public CDialog, private CMainWindowHost {
public:
    explicit CMainDialog(HWND hwndParent = nullptr);
    ~CMainDialog() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Start in the tray, with the main window not shown until the user or a command asks for
    // it (the /tray switch of the sign-in start). Before DoModal.
    void StartInTray(bool bTray) { m_bStartInTray = bTray; }

    // A run from the command line: the window is never shown, takes the one capture the
    // request asks for, saves and/or copies it, and ends with ExitCode. Before DoModal.
    void RunCommandLine(const CommandLineFlags& request);
    int ExitCode() const { return m_nExitCode; }

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WORD nID, WORD nCode, HWND hwndControl) override;

private:
    // Every show of the main window by the program's own code goes through here, and ends the
    // tray start; only the dialog manager's own shows at start-up bypass it, and are refused.
    BOOL ShowWindow(int nCmdShow) {
        m_bStartInTray = false;
        return CDialog::ShowWindow(nCmdShow);
    }
    bool m_bStartInTray = false;

    // ---- Start-up, shut-down and routing (MainDialog.cpp) ----
    void OnDestroy();
    void OnTrayNotify(LPARAM lParam);
    void OnPaletteMessage();
    void OnKeyboardCommand(WPARAM nButton);
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnTrayRestore();
    // The capture commands (screen, window, area), whichever way they come.
    void OnCaptureCommand(WPARAM nButton);
    // What the capture driver's timer tick needs of the main window and the edit windows.
    CaptureRequest CaptureRequestNow() const;

    // ---- What the capture driver and the edit windows ask of the main window (MainDialog.cpp) ----
    HWND MainWindow() const override;
    void ShowMainWindow(int nCmdShow) override;
    void HideEditWindows() override;
    void RestoreEditWindows() override;
    void SetMouseHook(bool bInstall) override;
    void PlayClick() override;
    void OnCaptureStarted() override;
    void OnImageTaken() override;
    void OnOwnPictureTaken(CDibBlock picture) override;
    void OnFatalFailure(bool bAlsoEditWindow) override;
    bool RunOpenDialog(std::string* path) override;
    void CheckDepth(int depth) override;
    void EndWindowCapture() override;
    void OnImageHandedOver() override;
    void EnterEightBitMode() override;
    void RequestSave() override;
    void RequestQuickSave() override;
    void RequestPrint(HWND hwndFrom) override;
    void RequestRepaint() override;
    void RestartScreenTimer(UINT elapse) override;
    void StopWindowTracking() override;
    void ShowCountdown(int nSecondsLeft) override;

    // ---- Captures asked for on the command line (CommandLineCommand.cpp) ----
    // A request from a copy started with /capture (WM_COPYDATA): true when taken; it is refused
    // while anything else is under way.
    bool OnCopyData(WPARAM wParam, LPARAM lParam);
    // The request's capture starts (posted, so that the request's sender has its answer first).
    void StartCommandLineJob();
    // Its picture was taken: saved and/or copied, and the job answered.
    void OnCommandLineImage();
    // WM_TIMER: the capture's steps (a job's too, whose boxes are then the job's).
    void OnCaptureTimer(UINT nIDEvent);
    // A job handed over by another copy is under way in this running copy.
    bool HandedOverJob() const { return m_job.bActive && !m_bCommandLineOnly; }
    // Escape during the job: everything it started is called off.
    void CancelCommandLineJob();
    // The job ends with this exit code and line (empty when done): told to the script, the
    // options of this run back, and the program ends when it ran for this job alone.
    void FinishCommandLineJob(int code, const std::string& line);
    // The line of a failure: the first box the job's steps would have shown, or fallback.
    std::string JobFailureText(const char* fallback) const;
    void OnDelayCancelled() override;
    void OnCaptureFailed(const char* reason) override;

    struct CommandLineJob {
        bool bActive = false;
        bool bPrompted = false;  // the area's line has been shown
        CommandLineFlags request;
        HWND hwndAsker = nullptr;  // the copy that handed it over (null: this run's own)
        HWND hwndMain = nullptr;   // this window, for the answer after it may have gone
    };
    CommandLineJob m_job;
    CDibBlock m_jobPicture;  // the job's own picture, once taken (24 bits)
    // The windows of the program shown when the job started (hidden meanwhile, so that its
    // capture does not take them), and the window in front then: as they were at its end.
    struct ShownWindow {
        HWND hwnd;
        bool bIconic;
    };
    std::vector<ShownWindow> m_jobShown;
    HWND m_hwndJobForeground = nullptr;
    void HideForJob(HWND hwnd);
    void PutBackWindowsAfterJob();
    bool m_bCommandLineOnly = false;  // this run exists for its command line's capture
    int m_nExitCode = 0;

    // ---- Options of the Settings menu (MainDialog.cpp) ----
    void OnDelay(UINT id);
    void OnIncludePointer();
    // The options' check marks and the driver's delay, from the settings of this run.
    void ApplyOptions();

    // ---- Edit windows (EditCommand.cpp) ----
    void OnEdit();
    void OnSaveFromEdit(bool bQuick);
    void SetUpEditWindows();

    // ---- Buttons and preview (Preview.cpp) ----
    void OnPaint();
    void OnDrawItem(int nIDCtl, const DRAWITEMSTRUCT* pItem);
    void OnVScroll(int nCode, int nPos);
    void OnHScroll(int nCode, int nPos);
    void DrawPreview();
    void BlitScrolledPreview();
    void DrawButtonBitmap(HDC hdcItem, HBITMAP hbm, const RECT& rcItem);
    // The pane's picture at the current offsets (splash, or the image at its placement).
    void PaintPane(HDC hdcPane, bool bLayoutDone);

    // ---- Printing (Print.cpp) ----
    // hwndFrom: the window the print was asked from, which owns its dialogs (null: this one);
    // an edit window prints its own picture, this window the current image.
    void OnPrint(HWND hwndFrom = nullptr);
    // False when there was no printer DC, its geometry could not be computed or the page could
    // not be ended. The Print dialog is owned by hwndOwner; image is the packed picture printed
    // (null: the current image as it is when its Print dialog has closed).
    bool PrintImage(HWND hwndOwner, const BITMAPINFO* image);

    // ---- Hot keys (CustomizeKeysDlg.cpp) ----
    void OnCustomizeHotKeys();

    // ---- Files (SaveCommand.cpp, OpenCommand.cpp) ----
    void OnSaveFile();
    // Settings > Capture Screen: the whole desktop or the monitor under the pointer, remembered.
    void OnScreenArea(bool bPointerMonitor);
    void ShowScreenAreaCheck();
    // CTRL+S: saved without a dialog; the tray icon's tip names the file once it is written (a
    // GIF when its job has ended).
    void OnQuickSave();
    void ShowSavedTip(const std::wstring& path);

    // The preview pane paints its picture after the static control's own painting, so that a
    // repaint of the control alone (after another window uncovered it) keeps the preview.
    class CPreviewPane : public ::CSubclass {
    public:
        explicit CPreviewPane(CMainDialog& dialog) : m_dialog(dialog) {}

    private:
        LRESULT OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
        CMainDialog& m_dialog;
    };

    // Commands the dialog posts to itself, and the hot key of a command-line job's Escape.
    static const WORD kCommandLineStartCommand = 0x7E03;
    static const WORD kCommandLineImageCommand = 0x7E04;
    static const int kCommandLineEscapeHotKey = 0x7E02;

    CCaptureDriver m_driver;
    std::unique_ptr<EditSlot[]> m_editSlots;  // the five records g_pEditSlots names
    CPreviewPane m_pane{*this};
    CTrayIcon m_trayIcon;
    CCountdownWindow m_countdown;
    CScrollBar m_ctlVScroll;
    CScrollBar m_ctlHScroll;
    int m_nPrintAspect = 0;    // the mode of the last Print Aspect dialog
    bool m_bPrintFit = false;  // that dialog ended with OK
    bool m_bPrinting = false;  // a print runs its dialogs: another request is refused
    std::wstring m_quickSaveGif;  // the quick save's GIF that the job is writing; empty: none
    bool m_bAlreadyRunning = false;
    bool m_bFirstInstance = true;
    int m_nVScrollPos = 0;
    int m_nHScrollPos = 0;
    bool m_bScrollable = false;
    RECT m_rcPreview{};
    HICON m_hIcon = nullptr;
};
