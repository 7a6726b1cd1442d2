// The common file dialog with a hook of ours: the explorer-style dialog gives its hook a child
// dialog; the dialog the user sees is that child's parent.
#include "app/SaveFileDialog.h"

#include "base/Messages.h"
#include "base/Utf8Path.h"
#include "image/SaveFile.h"

#include <dlgs.h>

#include <algorithm>

namespace {
const char kObjectProp[] = "TessarySaveFileObject";
const DWORD kPathRoom = 32768;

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
    : m_bOpenFileDialog(bOpenFileDialog), m_defExt(WidenUtf8(defExt ? defExt : "")),
      m_szFile(kPathRoom, L'\0'), m_szFileTitle(kPathRoom, L'\0') {
    // The list's NULs are part of it: converted at its full length.
    const std::string list = FilterList(filter);
    m_filter = WidenUtf8(list.data(), static_cast<int>(list.size()));
    const WideText name = WidenUtf8(fileName ? fileName : "");
    if (name.size() <= kPathRoom) std::copy(name.begin(), name.end(), m_szFile.begin());
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = hwndParent;
    m_ofn.hInstance = GetModuleHandleW(nullptr);
    m_ofn.lpstrFilter = m_filter.data();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_szFile.data();
    m_ofn.nMaxFile = kPathRoom;
    m_ofn.lpstrFileTitle = m_szFileTitle.data();
    m_ofn.nMaxFileTitle = kPathRoom;
    m_ofn.lpstrDefExt = m_defExt.size() <= 1 ? nullptr : m_defExt.data();
    m_ofn.Flags = flags | OFN_ENABLEHOOK;
    m_ofn.lpfnHook = HookProc;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

CSaveFile::~CSaveFile() = default;

std::string CSaveFile::GetPathName() const { return NarrowToUtf8(m_szFile.data()); }
std::string CSaveFile::GetFileName() const { return NarrowToUtf8(m_szFileTitle.data()); }

void CSaveFile::SetInitialFolder(const std::string& folder) { m_initialFolder = WidenUtf8(folder.c_str()); }

INT_PTR CSaveFile::DoModal() {
    // Owned, so that the window it saves or opens for takes no other command meanwhile: the
    // parent given, else the window the user works in, else the main window.
    if (!m_ofn.hwndOwner) m_ofn.hwndOwner = GetActiveWindow();
    if (!m_ofn.hwndOwner) m_ofn.hwndOwner = static_cast<HWND>(MainMessageWindow());
    m_ofn.lpstrInitialDir = m_initialFolder.size() <= 1 ? nullptr : m_initialFolder.data();
    BOOL chosen = m_bOpenFileDialog ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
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
        auto* ofn = reinterpret_cast<OPENFILENAMEW*>(lParam);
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
        const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
        if (notify && notify->hdr.code == CDN_INITDONE) {
            self->m_hWnd = GetParent(hdlg);
            self->OnInitDialog();
        }
    }
    return 0;
}
