// About, Legal and Help.
#include "app/InfoDialogs.h"

#include "app/res/resource.h"
#include "base/ClickSound.h"
#include "base/Messages.h"

#include <shellapi.h>

namespace {
std::string ProgramFolder() {
    char path[MAX_PATH] = "";
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n < MAX_PATH ? n : 0);
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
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
    if (FileExists(helpFile) && WinHelpA(hwndOwner, helpFile.c_str(), HELP_CONTENTS, 0)) return;
    // No classic help file (or no viewer for it): the HTML page in the system's viewer.
    std::string page = HelpPagePath();
    if (!FileExists(page)) {
        ShowMessage(MessageOwner::MainWindow, ("The help page " + page + " is missing.").c_str(), "Help",
                    MB_OK | MB_ICONEXCLAMATION, hwndOwner);
        return;
    }
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(hwndOwner, "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32)
        ShowMessage(MessageOwner::MainWindow, ("No viewer could open the help page " + page + ".").c_str(), "Help",
                    MB_OK | MB_ICONEXCLAMATION, hwndOwner);
}
