#include "app/KeyDialogs.h"

#include "app/HotKeyResources.h"
#include "base/Messages.h"
#include "hooklib/Keytrap.h"
#include "hotkeys/HotKeyFileWin.h"

#include <cstring>
#include <string>

namespace {

void HandOverToKeytrap(const HotKeys& record, int kind, void*) {
    HotKeys copy = record;
    ReadData(&copy, kind);
}

}  // namespace

CKeyCaptureDlg::CKeyCaptureDlg(UINT nIDTemplate, int kind, int labelId, int ownerLabelId, HWND hwndParent)
    : CDialog(nIDTemplate, hwndParent), m_nKind(kind), m_nLabelId(labelId), m_nOwnerLabelId(ownerLabelId) {}

CScreenKeysDlg::CScreenKeysDlg(HWND hwndParent)
    : CKeyCaptureDlg(IDD_SCREEN_KEYS, HK_SCREEN, IDC_SCREEN_KEYS_LABEL, IDC_SCREEN_KEYS_TEXT, hwndParent) {}
CWindowKeysDlg::CWindowKeysDlg(HWND hwndParent)
    : CKeyCaptureDlg(IDD_WINDOW_KEYS, HK_WINDOW, IDC_WINDOW_KEYS_LABEL, IDC_WINDOW_KEYS_TEXT, hwndParent) {}
CAreaKeysDlg::CAreaKeysDlg(HWND hwndParent)
    : CKeyCaptureDlg(IDD_AREA_KEYS, HK_AREA, IDC_AREA_KEYS_LABEL, IDC_AREA_KEYS_TEXT, hwndParent) {}
CEditKeysDlg::CEditKeysDlg(HWND hwndParent)
    : CKeyCaptureDlg(IDD_EDIT_KEYS, HK_EDIT, IDC_EDIT_KEYS_LABEL, IDC_EDIT_KEYS_TEXT, hwndParent) {}

void CKeyCaptureDlg::DoDataExchange() { BindControl(m_ctlKeys, m_nLabelId); }

BOOL CKeyCaptureDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ::SetFocus(m_ctlKeys.m_hWnd);
    // The Customize command removed the hook; the keys come from it.
    InstallHook(m_hWnd, 1);
    // The focus stays on the label, where no key does anything but reach the hook.
    return FALSE;
}

LRESULT CKeyCaptureDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        OnKeyDown(wParam, lParam);
        break;
    case WM_KEYUP:
        m_entry.OnKeyUp();
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CKeyCaptureDlg::OnKeyDown(WPARAM code, LPARAM flags) {
    const bool release = (static_cast<DWORD>(flags) & 0x80000000u) != 0;
    // A message box of the dialog disables it while it is up.
    const bool boxOpen = !IsWindowEnabled(m_hWnd);
    // The hook runs in the thread that gets the key: this one only when it was typed into
    // Tessary, where the dialog is the one window that takes keys while it is open.
    const bool intoDialog = !InSendMessage();
    if (!m_entry.TakesEvent(static_cast<uint16_t>(code), release, boxOpen, intoDialog)) return;
    if (m_entry.OnKeyDown(static_cast<uint16_t>(code))) {
        char text[CKeyEntry::kTextSize];
        std::memcpy(text, m_entry.Text(), sizeof text);
        SetDlgItemTextA(m_hWnd, m_nLabelId, text);
    }
    // Every key is answered by a key-up to this dialog: only every other event can add a key.
    SendMessageA(m_hWnd, WM_KEYUP, 0, 0);
}

bool CKeyCaptureDlg::OnCommand(WORD nID, WORD nCode, HWND hwndControl) {
    if (nID == IDOK) {
        // Enter typed into the dialog has just become a key of the entry (the label shows it);
        // saving as well would store what the user has not yet seen. OK is the button.
        if (!m_entry.EnterHeldInDialog()) OnSaveKeys();
        return true;
    }
    return CDialog::OnCommand(nID, nCode, hwndControl);
}

int CKeyCaptureDlg::Box(const char* text, const char* caption) const {
    return ShowMessage(MessageOwner::MainWindow, text, caption, MB_OK, m_hWnd);
}

void CKeyCaptureDlg::OnSaveKeys() {
    char label[CKeyEntry::kTextSize] = "";
    GetDlgItemTextA(m_hWnd, m_nLabelId, label, sizeof label);

    const std::string path = HotKeyFilePathWin();
    std::string texts[kHotKeyKinds];
    if (!ReadHotKeyTexts(path, texts)) {
        Box("Open File For Read Failed", "");
        return;
    }
    switch (CheckKeyEntry(label, m_nKind, texts)) {
    case KeyEntryCheck::NoKeys:
        Box("You Must Enter At Least One Keystroke!", "Error");
        return;
    case KeyEntryCheck::AlreadyAssigned:
        Box("This Hot Key Combination Has Already Been Assigned", "Error");
        return;
    case KeyEntryCheck::Ok:
        break;
    }

    const HotKeys record = m_entry.Record();
    switch (WriteKeyEntry(path.c_str(), m_nKind, record, m_entry.Text(), HandOverToKeytrap, nullptr)) {
    case KeyEntryWrite::OpenFailed:
        Box("Open File For Write Failed", "");
        return;
    case KeyEntryWrite::WriteFailed:
        // The open worked but the bytes did not all go in: saying nothing would look like a save.
        Box("Write To File Failed", "");
        return;
    case KeyEntryWrite::Saved:
        break;
    }
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    if (owner) SetDlgItemTextA(owner, m_nOwnerLabelId, m_entry.Text());
    OnCancel();
}
