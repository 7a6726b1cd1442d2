// CMainDialog: the main window, a modal dialog on template 102 with the eight capture and file
// buttons, the preview pane and its scroll bars, the tray icon and the dialog's menu. Its
// handlers live by subject: start-up, shut-down and routing in MainDialog.cpp, buttons and
// preview in Preview.cpp, information dialogs in InfoDialogs.cpp, the captures in capture/.
#pragma once

#include "framework/Dialog.h"
#include "framework/File.h"

#include <shellapi.h>

class CMainDialog : public CDialog {
public:
    explicit CMainDialog(HWND hwndParent = nullptr);
    ~CMainDialog() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- Capture driver (capture/CaptureDriver.cpp) ----
    void OnCaptureScreen();
    void OnCaptureWindow();
    void OnSelectArea();
    void OnTimer(UINT nIDEvent);
    void OnLButtonDown();
    void OnLButtonUp();
    void FinishAreaSelection();
    BOOL TakeCapture();

    // ---- Buttons and preview (Preview.cpp) ----
    void OnPaint();
    void OnDrawItem(int nIDCtl, const DRAWITEMSTRUCT* pItem);
    void OnVScroll(int nCode, int nPos);
    void OnHScroll(int nCode, int nPos);
    void DrawPreview();
    void BlitScrolledPreview();
    void DrawButtonBitmap(HDC hdcItem, HBITMAP hbm, const RECT& rcItem);

    // ---- Information (InfoDialogs.cpp) ----
    void OnAbout();
    void OnLegal();
    void OnHelpContents();

    // ---- Routing (MainDialog.cpp) ----
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnTrayRestore();

    // ---- Files and colour depth (SaveCommand.cpp, OpenCommand.cpp, ColorDepth.cpp) ----
    void OnSaveFile();
    void OnOpen();
    void On4Bit();
    void On8Bit();
    void On16Bit();
    void On24Bit();

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WORD nID, WORD nCode, HWND hwndControl) override;

private:
    void OnDestroy();
    void OnTrayNotify(LPARAM lParam);
    void OnPaletteMessage();
    void OnKeyboardCommand(WPARAM nButton);
    void ReleaseScreenCopy();
    void HideEditWindows();
    void RestoreEditWindows();
    // The pane's picture at the current offsets (splash, or the image at its placement).
    void PaintPane(HDC hdcPane, bool bLayoutDone);
    void SubclassPane();
    static LRESULT CALLBACK PaneProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

public:
    CScrollBar m_ctlVScroll;
    CScrollBar m_ctlHScroll;
    int m_nPrintAspect = 0;
    bool m_bPrintFit = false;
    NOTIFYICONDATAA m_nid{};
    HWND m_hWndHook = nullptr;
    bool m_bAlreadyRunning = false;
    bool m_bFirstInstance = true;
    UINT m_uMsgKeyboard = 0;
    int m_nVScrollPos = 0;
    int m_nHScrollPos = 0;
    bool m_bScrollable = false;
    HDC m_hdcScreenCopy = nullptr;
    RECT m_rcPreview{};
    HICON m_hIcon = nullptr;
    CFile m_fileSave;

    // Capture driver state.
    bool m_bScreenReady = true;
    bool m_bWindowReady = true;
    bool m_bAreaStarted = false;
    int m_nTicks = 0;
    bool m_bFirstHighlight = true;
    HPEN m_hpenHighlight = nullptr;
    HPEN m_hpenOld = nullptr;
    HBRUSH m_hbrHighlight = nullptr;
    HBRUSH m_hbrOld = nullptr;

private:
    WNDPROC m_pfnPaneProc = nullptr;
    HGDIOBJ m_hbmCopyDefault = nullptr;  // the screen-copy DC's own first bitmap
    bool m_bTrayIconAdded = false;
};

// The sound most commands make first: "Click.wav" from the current folder, synchronously.
void PlayClickSound();
