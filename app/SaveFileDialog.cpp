// The common file dialog with a hook of ours: the explorer-style dialog gives its hook a child
// dialog; the dialog the user sees is that child's parent.
#include "app/SaveFileDialog.h"

#include "image/SaveFile.h"

#include <dlgs.h>

namespace {
const char kObjectProp[] = "TessarySaveFileObject";

// The edit of the name field: inside the ComboBoxEx (cmb13) of newer dialogs, or edt1.
HWND NameEdit(HWND dialog) {
    HWND combo = GetDlgItem(dialog, cmb13);
    if (combo) {
        HWND inner = FindWindowExA(combo, nullptr, "ComboBox", nullptr);
        HWND edit = FindWindowExA(inner ? inner : combo, nullptr, "Edit", nullptr);
        return edit ? edit : combo;
    }
    return GetDlgItem(dialog, edt1);
}
}  // namespace

CSaveFile::CSaveFile(BOOL bOpenFileDialog, const char* defExt, const char* fileName, DWORD flags,
                     const char* filter, HWND hwndParent)
    : m_bOpenFileDialog(bOpenFileDialog), m_filter(FilterList(filter)), m_defExt(defExt ? defExt : "") {
    if (fileName) lstrcpynA(m_szFile, fileName, sizeof m_szFile);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = hwndParent;
    m_ofn.hInstance = GetModuleHandleA(nullptr);
    m_ofn.lpstrFilter = m_filter.c_str();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_szFile;
    m_ofn.nMaxFile = sizeof m_szFile;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();
    m_ofn.Flags = flags | OFN_ENABLEHOOK;
    m_ofn.lpfnHook = HookProc;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

CSaveFile::~CSaveFile() = default;

INT_PTR CSaveFile::DoModal() {
    m_ofn.lpstrInitialDir = m_initialFolder.empty() ? nullptr : m_initialFolder.c_str();
    BOOL chosen = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
    m_hWnd = nullptr;
    return chosen ? IDOK : IDCANCEL;
}

BOOL CSaveFile::OnInitDialog() {
    BringWindowToTop(m_hWnd);
    SetForegroundWindow(m_hWnd);
    HWND edit = NameEdit(m_hWnd);
    SetFocus(edit ? edit : m_hWnd);
    return TRUE;
}

UINT_PTR CALLBACK CSaveFile::HookProc(HWND hdlg, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lParam);
        if (ofn) SetPropA(hdlg, kObjectProp, reinterpret_cast<HANDLE>(ofn->lCustData));
        return TRUE;
    }
    auto* self = static_cast<CSaveFile*>(GetPropA(hdlg, kObjectProp));
    if (message == WM_DESTROY) {
        RemovePropA(hdlg, kObjectProp);
        return 0;
    }
    // The dialog is complete only once it says so; its controls exist from then on.
    if (message == WM_NOTIFY && self) {
        const auto* notify = reinterpret_cast<const OFNOTIFYA*>(lParam);
        if (notify && notify->hdr.code == CDN_INITDONE) {
            self->m_hWnd = GetParent(hdlg);
            self->OnInitDialog();
        }
    }
    return 0;
}
