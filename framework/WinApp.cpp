#include "framework/WinApp.h"

namespace {
CWinApp* g_pTheApp = nullptr;
HINSTANCE g_hInstanceThis = nullptr;
}  // namespace

CWinApp::CWinApp() { g_pTheApp = this; }

CWinApp::~CWinApp() {
    if (g_pTheApp == this) g_pTheApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() { return g_pTheApp; }

HINSTANCE AfxGetInstanceHandle() { return g_hInstanceThis; }

void AfxSetInstanceHandle(HINSTANCE hInstance) {
    g_hInstanceThis = hInstance;
    if (g_pTheApp) g_pTheApp->m_hInstance = hInstance;
}
