// The application object: one static instance per module (program or library). The module's
// entry point records the instance handle and runs InitInstance.
#pragma once

#include "base/wintypes.h"

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Returns FALSE to end the program (or refuse the library's load).
    virtual BOOL InitInstance();
    // Exit code of the program; run when the module shuts down.
    virtual int ExitInstance();

    HINSTANCE m_hInstance = nullptr;
};

// The application object of this module (null before its construction).
CWinApp* AfxGetApp();
// The module handle of this module, as recorded by its entry point.
HINSTANCE AfxGetInstanceHandle();
void AfxSetInstanceHandle(HINSTANCE hInstance);
