// The program's entry point: the one application object and the hot-key reader that the
// program exports under the library's name.
#include "app/CommandLine.h"
#include "app/CommandLineRun.h"
#include "app/MainApp.h"
#include "base/MainWindowFind.h"
#include "base/Utf8Path.h"
#include "base/WindowNames.h"
#include "framework/HandleOwners.h"
#include "hotkeys/HotKeyFileWin.h"

#include <string>

namespace {
CMainApp theApp;
}  // namespace

extern "C" HotKeysCluster* WINAPI ReadDataHK() { return ReadHotKeyCluster(); }

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    AfxSetInstanceHandle(hInstance);
    // Held until the program ends: Setup waits for it to go (see kRunningMutexName).
    const CHandleOwner running(CreateMutexA(nullptr, FALSE, kRunningMutexName));
    // The whole command line is read before any window exists, wide: a path in it may be in
    // any language.
    CommandLineFlags flags = ParseCommandLine(ArgumentsAfterProgramName(NarrowToUtf8(GetCommandLineW())));
    // Both are shown in a box where they would have nowhere to go.
    if (flags.bUsage) {
        std::string usage = CommandLineUsage();
        if (!usage.empty() && usage.back() == '\n') usage.pop_back();
        WriteStdLinesOrShow(StdStream::Output, usage);
        return kExitDone;
    }
    // Bad arguments never start the user interface.
    if (!flags.error.empty()) {
        WriteStdLinesOrShow(StdStream::Error, "Tessary: " + flags.error);
        return kExitBadArguments;
    }
    if (flags.capture != CommandLineCapture::None) {
        MakeSavePathAbsolute(&flags);
        // A name the system takes for a device (nul.png is the device NUL) is no picture's name
        // once made whole: a bad argument, here as for the running copy, which would refuse it.
        const CommandLineFlags whole = ParseCommandLine(CommandLineOfRequest(flags));
        if (!whole.error.empty()) {
            WriteStdLinesOrShow(StdStream::Error, "Tessary: " + whole.error);
            return kExitBadArguments;
        }
        // The copy that runs already takes the capture, so that its hot keys and tray stay.
        if (HWND running = FindTessaryMainWindow()) return HandOverCommandLine(running, flags);
    }
    theApp.SetCommandLine(flags);
    CWinApp* app = AfxGetApp();
    if (app) app->InitInstance();
    return app ? app->ExitInstance() : 0;
}
