// The program's entry point: the one application object and the hot-key reader that the
// program exports under the library's name.
#include "app/CommandLine.h"
#include "app/MainApp.h"
#include "hotkeys/HotKeyFileWin.h"

namespace {
CMainApp theApp;
}

extern "C" HotKeysCluster* WINAPI ReadDataHK() { return ReadHotKeyCluster(); }

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int) {
    AfxSetInstanceHandle(hInstance);
    // The whole command line is read before any window exists.
    theApp.SetCommandLine(ParseCommandLine(lpCmdLine ? lpCmdLine : ""));
    CWinApp* app = AfxGetApp();
    if (app) app->InitInstance();
    return app ? app->ExitInstance() : 0;
}
