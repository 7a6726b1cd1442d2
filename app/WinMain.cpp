// The program's entry point: the one application object and the hot-key reader that the
// program exports under the library's name.
#include "app/MainApp.h"
#include "hotkeys/HotKeyFileWin.h"

namespace {
CMainApp theApp;
}

extern "C" HotKeysCluster* WINAPI ReadDataHK() { return ReadHotKeyCluster(); }

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    AfxSetInstanceHandle(hInstance);
    CWinApp* app = AfxGetApp();
    if (app) app->InitInstance();
    return app ? app->ExitInstance() : 0;
}
