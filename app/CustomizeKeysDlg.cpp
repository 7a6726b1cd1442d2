#include "app/CustomizeKeysDlg.h"

#include "app/HotKeyResources.h"
#include "app/KeyDialogs.h"
#include "app/MainDialog.h"
#include "base/Messages.h"
#include "hooklib/Keytrap.h"
#include "hotkeys/HotKeyFileWin.h"

#include <string>

namespace {

// Labels in kind order: screen, window, area, edit.
const int kTextIds[kHotKeyKinds] = {IDC_SCREEN_KEYS_TEXT, IDC_WINDOW_KEYS_TEXT, IDC_AREA_KEYS_TEXT,
                                    IDC_EDIT_KEYS_TEXT};

}  // namespace

CCustomizeKeysDlg::CCustomizeKeysDlg(HWND hwndParent) : CDialog(IDD_CUSTOMIZE_KEYS, hwndParent) {}

BOOL CCustomizeKeysDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    std::string texts[kHotKeyKinds];
    if (!ReadHotKeyTexts(HotKeyFilePathWin(), texts)) {
        // The labels stay empty; the buttons still work.
        ShowMessage(MessageOwner::MainWindow, "Open File For Read Failed", "", MB_OK, m_hWnd);
        return TRUE;
    }
    for (int i = 0; i < kHotKeyKinds; ++i) SetDlgItemTextA(m_hWnd, kTextIds[i], texts[i].c_str());
    return TRUE;
}

bool CCustomizeKeysDlg::OnCommand(WORD nID, WORD nCode, HWND hwndControl) {
    // The key-capture dialogs name no parent: the active window, this dialog, owns them, and
    // they set its label when they save.
    switch (nID) {
    case IDC_SCREEN_KEYS_BUTTON: {
        CScreenKeysDlg dialog;
        dialog.DoModal();
        return true;
    }
    case IDC_WINDOW_KEYS_BUTTON: {
        CWindowKeysDlg dialog;
        dialog.DoModal();
        return true;
    }
    case IDC_AREA_KEYS_BUTTON: {
        CAreaKeysDlg dialog;
        dialog.DoModal();
        return true;
    }
    case IDC_EDIT_KEYS_BUTTON: {
        CEditKeysDlg dialog;
        dialog.DoModal();
        return true;
    }
    case IDOK:
        OnCancel();  // everything is saved already, by the key-capture dialogs
        return true;
    default:
        return CDialog::OnCommand(nID, nCode, hwndControl);
    }
}

void CMainDialog::OnCustomizeHotKeys() {
    CCustomizeKeysDlg dialog;
    // Removed while the dialog is open, until a key-capture dialog installs it for its keys.
    InstallHook(m_hWnd, 0);
    dialog.DoModal();
    InstallHook(m_hWnd, 1);
}
