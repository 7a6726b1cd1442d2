#include "app/MainApp.h"

#include "app/MainDialog.h"

BOOL CMainApp::InitInstance() {
    // Three-dimensional controls are the platform's default; nothing to switch on.
    CMainDialog dialog;
    dialog.StartInTray(m_flags.bTray);
    if (m_flags.capture != CommandLineCapture::None) dialog.RunCommandLine(m_flags);
    dialog.DoModal();
    m_nExitCode = dialog.ExitCode();
    return FALSE;
}

int CMainApp::ExitInstance() {
    CWinApp::ExitInstance();
    return m_nExitCode;
}
