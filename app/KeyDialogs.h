// The four key-capture dialogs: each records a new combination of up to three keys for one kind
// of hot key, checks it against the other kinds and saves it to keydat.dat and to Keytrap.
// Keys reach them from Keytrap's keyboard hook, which finds them by the dialog class and their
// captions (templates 206 to 209) and sends them WM_KEYDOWN for every keyboard event.
#pragma once

#include "framework/Dialog.h"
#include "hotkeys/KeyEntry.h"

class CKeyCaptureDlg : public CDialog {
public:
    // Runs with the active window as owner unless hwndParent names one: the owner's label
    // ownerLabelId shows the saved text (the Customize Keys dialog's label of the kind).
    CKeyCaptureDlg(UINT nIDTemplate, int kind, int labelId, int ownerLabelId, HWND hwndParent);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD nID, WORD nCode, HWND hwndControl) override;

private:
    void OnKeyDown(WPARAM code, LPARAM flags);
    void OnSaveKeys();
    int Box(const char* text, const char* caption) const;

    const int m_nKind;
    const int m_nLabelId;
    const int m_nOwnerLabelId;
    CKeyEntry m_entry;
    CWnd m_ctlKeys;
};

class CScreenKeysDlg : public CKeyCaptureDlg {
public:
    explicit CScreenKeysDlg(HWND hwndParent = nullptr);
};

class CWindowKeysDlg : public CKeyCaptureDlg {
public:
    explicit CWindowKeysDlg(HWND hwndParent = nullptr);
};

class CAreaKeysDlg : public CKeyCaptureDlg {
public:
    explicit CAreaKeysDlg(HWND hwndParent = nullptr);
};

class CEditKeysDlg : public CKeyCaptureDlg {
public:
    explicit CEditKeysDlg(HWND hwndParent = nullptr);
};
