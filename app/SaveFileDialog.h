// CSaveFile: the common file dialog (open or save) of the Open and Save commands, brought to
// the front with the keyboard focus in its name field when it opens. It is the wide dialog:
// folders and names in any language come back whole, as UTF-8 text.
#pragma once

#include "base/wintypes.h"

#include <commdlg.h>

#include <string>
#include <vector>

class CSaveFile {
public:
    // filter: description and pattern pairs separated by '|' (see FilterList). No default
    // extension is added when defExt is null or empty. The texts are UTF-8.
    CSaveFile(BOOL bOpenFileDialog, const char* defExt, const char* fileName, DWORD flags,
              const char* filter, HWND hwndParent);
    virtual ~CSaveFile();
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    // IDOK when the user chose a file, IDCANCEL otherwise (a failure of the dialog included).
    INT_PTR DoModal();

    // The chosen file's full path, UTF-8.
    std::string GetPathName() const;
    // The chosen file's name without its folder, as the dialog returns it (its file title), UTF-8.
    std::string GetFileName() const;
    // The chosen type: 1 for the filter's first pair, 2 for the second, ...
    int GetFilterIndex() const { return static_cast<int>(m_ofn.nFilterIndex); }

    // Before DoModal: the folder the dialog opens in (UTF-8; empty: the platform's choice) and
    // the type it offers first.
    void SetInitialFolder(const std::string& folder);
    void SetFilterIndex(int index) { m_ofn.nFilterIndex = static_cast<DWORD>(index); }

    // The dialog's window while it runs; null before and after.
    HWND m_hWnd = nullptr;

protected:
    // Runs once the dialog is built: brings it in front of every window with the focus.
    virtual BOOL OnInitDialog();

private:
    static UINT_PTR CALLBACK HookProc(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam);

    BOOL m_bOpenFileDialog;
    std::vector<wchar_t> m_filter;
    std::vector<wchar_t> m_defExt;
    std::vector<wchar_t> m_initialFolder;  // empty: none
    OPENFILENAMEW m_ofn{};
    // Room for the longest path the platform has (32767 characters and the terminator), so
    // that no choice is cut or refused for its length.
    std::vector<wchar_t> m_szFile;
    std::vector<wchar_t> m_szFileTitle;
};
