#include "app/MainApp.h"

#include "app/CommandLineRun.h"
#include "app/MainDialog.h"

BOOL CMainApp::InitInstance() {
    // Three-dimensional controls are the platform's default; nothing to switch on.
    CMainDialog dialog;
    dialog.StartInTray(m_flags.bTray);
    const bool bCommandLine = m_flags.capture != CommandLineCapture::None;
    if (bCommandLine) dialog.RunCommandLine(m_flags);
    if (dialog.DoModal() == -1 && bCommandLine) WriteStdLine(StdStream::Error, "Tessary: the main window could not be made");
    m_nExitCode = dialog.ExitCode();
    return FALSE;
}

int CMainApp::ExitInstance() {
    CWinApp::ExitInstance();
    return m_nExitCode;
}
