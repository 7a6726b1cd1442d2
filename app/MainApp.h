// CMainApp: the application object. It runs the main dialog and ends the program when the
// dialog closes.
#pragma once

#include "app/CommandLine.h"
#include "framework/WinApp.h"

class CMainApp : public CWinApp {
public:
    // Always FALSE: the program ends after the dialog.
    BOOL InitInstance() override;
    // The exit code: a command-line capture's result, else 0.
    int ExitInstance() override;

    // What the command line asked for, read by the entry point before InitInstance.
    void SetCommandLine(const CommandLineFlags& flags) { m_flags = flags; }

private:
    CommandLineFlags m_flags;
    int m_nExitCode = 0;
};
