#include "app/MainApp.h"

#include "app/MainDialog.h"

BOOL CMainApp::InitInstance() {
    // Three-dimensional controls are the platform's default; nothing to switch on.
    CMainDialog dialog;
    dialog.DoModal();
    return FALSE;
}
