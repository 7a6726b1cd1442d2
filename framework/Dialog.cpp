#include "framework/Dialog.h"

#include "base/Messages.h"
#include "framework/WinApp.h"

CDialog::CDialog(UINT nIDTemplate, HWND hwndParent) : m_nIDTemplate(nIDTemplate), m_hwndParent(hwndParent) {}

CDialog::~CDialog() {
    // A dialog object that goes away while its window lives must not be called again.
    Unsubclass();
}

INT_PTR CDialog::DoModal() {
    // A dialog that names no parent belongs to the window the user is working in, as the
    // dialogs that open dialogs of their own expect; with none (a command from the tray), to
    // the main window, so that no dialog of the program is ever without an owner.
    HWND owner = m_hwndParent ? m_hwndParent : GetActiveWindow();
    if (!owner) owner = static_cast<HWND>(MainMessageWindow());
    return DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), owner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG || FromHandle(hwnd)) return FALSE;  // the dialog manager's default
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    dialog->m_hWnd = hwnd;
    dialog->Subclass(hwnd);
    return dialog->OnInitDialog();
}

LRESULT CDialog::OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

void CDialog::OnSubclassDestroyed() { m_hWnd = nullptr; }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND &&
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
        return 0;
    return Default(message, wParam, lParam);
}

LRESULT CDialog::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsSubclassed()) return DefDlgProcA(m_hWnd, message, wParam, lParam);
    return CallOriginal(message, wParam, lParam);
}

BOOL CDialog::OnInitDialog() {
    DoDataExchange();
    return TRUE;
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnCommand(WORD nID, WORD, HWND) {
    switch (nID) {
    case IDOK: OnOK(); return true;
    case IDCANCEL: OnCancel(); return true;
    default: return false;
    }
}

void CDialog::EndDialog(INT_PTR nResult) { ::EndDialog(m_hWnd, nResult); }

void CDialog::BindControl(CWnd& control, int nID) { control.Attach(::GetDlgItem(m_hWnd, nID)); }

int AfxMessageBox(const char* text, UINT nType) { return ShowMessage(MessageOwner::App, text, "", nType); }

HINSTANCE AfxGetResourceHandle() {
    HINSTANCE instance = AfxGetInstanceHandle();
    return instance ? instance : GetModuleHandleA(nullptr);
}
