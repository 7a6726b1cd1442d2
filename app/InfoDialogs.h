// The About box and the Legal notices: template dialogs with no data of their own.
#pragma once

#include "framework/Dialog.h"

#include <string>

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};

class CLegalDlg : public CDialog {
public:
    CLegalDlg();
};

// The help pages beside the program: the classic help file, and the page that replaces it
// where there is no such file (or no WinHelp).
std::string HelpFilePath();
std::string HelpPagePath();

// The About box and the Legal notices, modal; the About button plays the click first.
void ShowAboutBox();
void ShowLegalNotices();
// The help contents: the help file through WinHelp, else the page in the system's viewer;
// boxes are owned by hwndOwner.
void ShowHelpContents(HWND hwndOwner);
