// CMainApp: the application object. It runs the main dialog and ends the program when the
// dialog closes.
#pragma once

#include "framework/WinApp.h"

class CMainApp : public CWinApp {
public:
    // Always FALSE: the program ends after the dialog.
    BOOL InitInstance() override;
};
