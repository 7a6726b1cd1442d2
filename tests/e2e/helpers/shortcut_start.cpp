// Starts a program as a shortcut or the Run box does: from a program that is no console
// program, giving it no console and no streams, shown normally, or hidden (as a scheduled task
// starts it) with "hide" before the command line. Ends with the started program's exit code;
// 255 when it could not be started.
#include <windows.h>

#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR args, int) {
    bool hide = false;
    if (std::wcsncmp(args, L"hide ", 5) == 0) {
        hide = true;
        args += 5;
    }
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.wShowWindow = hide ? SW_HIDE : SW_SHOWNORMAL;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, args, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi))
        return 255;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 255;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}
