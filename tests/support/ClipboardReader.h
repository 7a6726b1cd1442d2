// The clipboard read by another program of ours (clipboard_reader.exe beside the tests), which
// writes what it pasted as a BMP file.
#pragma once

#include "tests/support/TessaryDriver.h"

#include <string>

namespace tessary_e2e {

// Runs the reader; its exit code (-1 when it could not run or did not end, and then it is
// ended). With afterSequence it first waits for the clipboard to change from that state.
inline int RunClipboardReader(const std::string& out, const DWORD* afterSequence = nullptr) {
    const std::string exe = ProgramFolder() + "\\clipboard_reader.exe";
    std::string command = "\"" + exe + "\" \"" + out + "\"";
    if (afterSequence) command += " " + std::to_string(*afterSequence);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, ProgramFolder().c_str(), &si, &pi))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

}  // namespace tessary_e2e
