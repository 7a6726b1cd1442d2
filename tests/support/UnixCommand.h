// Unix programs of the test machine run from a test under Wine (pdftoppm, X clients), and the
// path conversions between the two sides. Off Wine there is none of this: the calls answer
// "not run" or an empty path.
#pragma once

#include "tests/support/WinWait.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessary_e2e {

// The Windows path of a Unix path, where Wine can tell it.
inline std::string DosPathOf(const std::string& unixPath) {
    using Fn = WCHAR*(CDECL*)(const char*);
    static const auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (!fn || unixPath.empty()) return std::string();
    WCHAR* dos = fn(unixPath.c_str());
    if (!dos) return std::string();
    char out[MAX_PATH * 2] = "";
    WideCharToMultiByte(CP_ACP, 0, dos, -1, out, sizeof out, nullptr, nullptr);
    HeapFree(GetProcessHeap(), 0, dos);
    return out;
}

// The Unix path of a Windows path, where Wine can tell it.
inline std::string UnixPathOf(const std::string& dosPath) {
    using Fn = char*(CDECL*)(const WCHAR*);
    static const auto fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!fn) return std::string();
    WCHAR wide[MAX_PATH * 2];
    MultiByteToWideChar(CP_ACP, 0, dosPath.c_str(), -1, wide, MAX_PATH * 2);
    char* unixPath = fn(wide);
    if (!unixPath) return std::string();
    std::string out = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return out;
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts `/bin/sh -c "script"` and answers whether Wine started it. Wine starts a Unix program
// but gives no process for it: the record it fills holds a null process handle and leftovers of
// a buffer of its own in the other fields (seen: a "thread handle" made of two characters of the
// command line). The record is not touched afterwards: closing that value once closed a handle
// of this process that had the same number, Wine's own key of the display's settings, after
// which the screen measured 0 x 0 in the test program. The script must not use double quotes.
inline bool StartUnixScript(const std::string& script) {
    const std::string sh = DosPathOf("/bin/sh");
    if (sh.empty()) return false;
    std::string command = "/bin/sh -c \"" + script + "\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION unused = {};
    return CreateProcessA(sh.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &unused) != FALSE;
}

// Runs script with /bin/sh and answers its exit code, or -1 when it did not run or end within
// the bound. With no handle to wait on, the shell writes the code to a file of ours when the
// script has ended. The script must not use double quotes.
inline int RunUnixScript(const std::string& script, DWORD timeoutMs = 60000) {
    static unsigned calls = 0;
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    const std::string status = std::string(temp) + "tessary_sh_" + std::to_string(GetCurrentProcessId()) + "_" +
                               std::to_string(++calls) + ".status";
    DeleteFileA(status.c_str());
    if (!StartUnixScript(script + "; echo $? >'" + UnixPathOf(status) + "'")) return -1;
    std::string code;
    WaitFor([&] {
        code = ReadWholeFile(status);
        return !code.empty() && code.back() == '\n';
    }, timeoutMs);
    DeleteFileA(status.c_str());
    return code.empty() || code.back() != '\n' ? -1 : std::atoi(code.c_str());
}

}  // namespace tessary_e2e
