// The modal dialog on a dialog template. The dialog manager's own window procedure stays the
// default processing; every message first reaches the virtual WindowProc, which dispatches the
// few messages that the framework knows (WM_INITDIALOG, WM_COMMAND) and passes the rest on.
#pragma once

#include "framework/Subclass.h"
#include "framework/Wnd.h"

class CDialog : public CWnd, private CSubclass {
public:
    explicit CDialog(UINT nIDTemplate, HWND hwndParent = nullptr);
    ~CDialog() override;

    // Runs the dialog until EndDialog; -1 when the template cannot be loaded. With no parent
    // given, the thread's active window owns the dialog, or with none the main window.
    INT_PTR DoModal();

    // Sees every message after WM_INITDIALOG. The base dispatches WM_COMMAND to OnCommand and
    // gives everything else the default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Binds control objects to the template's controls (called by OnInitDialog).
    virtual void DoDataExchange() {}
    // The base binds the controls and returns TRUE (the dialog manager sets the focus).
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Returns true when the command was handled; the base handles IDOK and IDCANCEL.
    virtual bool OnCommand(WORD nID, WORD nCode, HWND hwndControl);

    // The dialog manager's processing of a message.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    void EndDialog(INT_PTR nResult);
    void BindControl(CWnd& control, int nID);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSubclassDestroyed() override;

    UINT m_nIDTemplate;
    HWND m_hwndParent;
};

// The application's message box: the program's name as caption, owned by the main window.
int AfxMessageBox(const char* text, UINT nType = MB_OK);

// The module that holds the program's resources.
HINSTANCE AfxGetResourceHandle();
