#include "app/MainApp.h"

#include "app/MainDialog.h"

BOOL CMainApp::InitInstance() {
    // Three-dimensional controls are the platform's default; nothing to switch on.
    CMainDialog dialog;
    dialog.StartInTray(m_flags.bTray);
    dialog.DoModal();
    return FALSE;
}
