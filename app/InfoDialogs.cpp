// About, Legal and Help.
#include "app/InfoDialogs.h"

#include "app/res/resource.h"
#include "base/ClickSound.h"
#include "base/Messages.h"
#include "base/Utf8Path.h"

#include <shellapi.h>

namespace {
// UTF-8: installed under a user's profile, the folder carries the user's name.
std::string ProgramFolder() {
    WideText path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A full buffer means a cut name: no folder then, rather than a wrong one.
    std::string folder = n < path.size() ? NarrowToUtf8(path.data(), static_cast<int>(n)) : std::string();
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

bool FileExists(const std::string& path) {
    const WideText wide = WidePathForOpen(path);
    if (wide.empty()) return false;
    DWORD attributes = GetFileAttributesW(wide.data());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CLegalDlg::CLegalDlg() : CDialog(IDD_LEGAL) {}

std::string HelpFilePath() { return ProgramFolder() + "\\Tessary.HLP"; }
std::string HelpPagePath() { return ProgramFolder() + "\\Tessary.html"; }

void ShowAboutBox() {
    PlayClickSound();
    CAboutDlg about;
    about.DoModal();
}

void ShowLegalNotices() {
    CLegalDlg legal;
    legal.DoModal();
}

void ShowHelpContents(HWND hwndOwner) {
    PlayClickSound();
    std::string helpFile = HelpFilePath();
    if (FileExists(helpFile) && WinHelpW(hwndOwner, WidenUtf8(helpFile.c_str()).data(), HELP_CONTENTS, 0))
        return;
    // No classic help file (or no viewer for it): the HTML page in the system's viewer.
    std::string page = HelpPagePath();
    if (!FileExists(page)) {
        ShowMessage(MessageOwner::MainWindow, ("The help page " + page + " is missing.").c_str(), "Help",
                    MB_OK | MB_ICONEXCLAMATION, hwndOwner);
        return;
    }
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(hwndOwner, L"open", WidenUtf8(page.c_str()).data(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32)
        ShowMessage(MessageOwner::MainWindow, ("No viewer could open the help page " + page + ".").c_str(), "Help",
                    MB_OK | MB_ICONEXCLAMATION, hwndOwner);
}
