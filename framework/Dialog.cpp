#include "framework/Dialog.h"

#include "base/Messages.h"
#include "framework/WinApp.h"

namespace {
// The object is kept in a window property: the dialog manager owns DWLP_USER's neighbours and
// the program's own code may use GWLP_USERDATA.
const char kObjectProp[] = "TessaryDialogObject";

CDialog* FromHandle(HWND hwnd) { return static_cast<CDialog*>(GetPropA(hwnd, kObjectProp)); }
}  // namespace

CDialog::CDialog(UINT nIDTemplate, HWND hwndParent) : m_nIDTemplate(nIDTemplate), m_hwndParent(hwndParent) {}

CDialog::~CDialog() {
    // A dialog object that goes away while its window lives must not be called again.
    if (m_hWnd && FromHandle(m_hWnd) == this) {
        if (m_pfnManagerProc) SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnManagerProc));
        RemovePropA(m_hWnd, kObjectProp);
    }
}

INT_PTR CDialog::DoModal() {
    return DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), m_hwndParent, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG || FromHandle(hwnd)) return FALSE;  // the dialog manager's default
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    dialog->m_hWnd = hwnd;
    SetPropA(hwnd, kObjectProp, dialog);
    dialog->m_pfnManagerProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    return dialog->OnInitDialog();
}

LRESULT CALLBACK CDialog::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = FromHandle(hwnd);
    if (!dialog) return DefDlgProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        WNDPROC managerProc = dialog->m_pfnManagerProc;
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(managerProc));
        RemovePropA(hwnd, kObjectProp);
        dialog->m_pfnManagerProc = nullptr;
        dialog->m_hWnd = nullptr;
        return CallWindowProcA(managerProc, hwnd, message, wParam, lParam);
    }
    return dialog->WindowProc(message, wParam, lParam);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND &&
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
        return 0;
    return Default(message, wParam, lParam);
}

LRESULT CDialog::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_pfnManagerProc) return DefDlgProcA(m_hWnd, message, wParam, lParam);
    return CallWindowProcA(m_pfnManagerProc, m_hWnd, message, wParam, lParam);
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
