#include "app/CommandLineRun.h"

#include "base/Messages.h"
#include "base/Utf8Path.h"
#include "framework/HandleOwners.h"

#include <tlhelp32.h>

#include <string>
#include <vector>

const char kAreaPromptText[] = "Click two corners of the area (Esc calls the capture off).";

namespace {

// The console of the program that started this one, attached once on the first line that has
// nowhere else to go; null when there is none.
HANDLE ParentConsole() {
    static HANDLE console = nullptr;
    static bool tried = false;
    if (tried) return console;
    tried = true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return nullptr;
    HANDLE h = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    console = h == INVALID_HANDLE_VALUE ? nullptr : h;
    return console;
}

// Where the stream's lines go: the handle given to the program, else the console it attached to.
HANDLE StreamHandle(StdStream stream) {
    HANDLE h = GetStdHandle(stream == StdStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (!h || h == INVALID_HANDLE_VALUE) h = ParentConsole();
    return h;
}

// The system's record of the process pid (its program file's name, its parent); false when it
// has none.
bool FindProcessEntry(DWORD pid, PROCESSENTRY32W* entry) {
    const CHandleOwner snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Get()) return false;
    entry->dwSize = sizeof *entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), entry); more; more = Process32NextW(snapshot.Get(), entry))
        if (entry->th32ProcessID == pid) return true;
    return false;
}

// The program that started this one is a console program (a command prompt or script host,
// whose console may be one this process cannot attach to, as under Wine): its user reads the
// exit code there. False when it cannot be told, or that program has ended.
bool StartedFromAConsoleProgram() {
    PROCESSENTRY32W self;
    if (!FindProcessEntry(GetCurrentProcessId(), &self) || !self.th32ParentProcessID) return false;
    const CHandleOwner modules(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, self.th32ParentProcessID));
    if (!modules.Get()) return false;
    MODULEENTRY32W module = {};
    module.dwSize = sizeof module;
    if (!Module32FirstW(modules.Get(), &module)) return false;
    // The subsystem its program file names in its header.
    const CHandleOwner file(CreateFileW(module.szExePath, GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    if (!file.Get()) return false;
    IMAGE_DOS_HEADER dos = {};
    IMAGE_NT_HEADERS32 nt = {};
    DWORD got = 0;
    // The subsystem stands at the same place in the 32- and 64-bit optional headers.
    return ReadFile(file.Get(), &dos, sizeof dos, &got, nullptr) && got == sizeof dos &&
           dos.e_magic == IMAGE_DOS_SIGNATURE &&
           SetFilePointer(file.Get(), dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ReadFile(file.Get(), &nt, sizeof nt, &got, nullptr) && got == sizeof nt &&
           nt.Signature == IMAGE_NT_SIGNATURE && nt.OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

// A start that someone watches and that has nowhere else to tell them: from a shortcut or the
// Run box (not from a console program), shown, on a desktop a user can see. A hidden start (one
// that its starter hides, as a scheduled task does) or one without a visible window station has
// no one to read a box.
bool StartedForSomeoneToSee() {
    if (StartedFromAConsoleProgram()) return false;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    GetStartupInfoW(&si);
    if ((si.dwFlags & STARTF_USESHOWWINDOW) && si.wShowWindow == SW_HIDE) return false;
    USEROBJECTFLAGS flags = {};
    HWINSTA station = GetProcessWindowStation();
    if (station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
        !(flags.dwFlags & WSF_VISIBLE))
        return false;
    return true;
}

}  // namespace

void WriteStdLine(StdStream stream, const std::string& line) {
    HANDLE h = StreamHandle(stream);
    if (!h) return;
    const std::string text = line + "\r\n";
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(h, &mode)) {
        const WideText wide = WidenUtf8(text.c_str());
        if (wide.size() > 1) WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size() - 1), &written, nullptr);
        return;
    }
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void WriteStdLinesOrShow(StdStream stream, const std::string& text) {
    if (!StreamHandle(stream)) {
        if (StartedForSomeoneToSee())
            ShowMessage(MessageOwner::App, text.c_str(), "",
                        MB_OK | (stream == StdStream::Error ? MB_ICONERROR : MB_ICONINFORMATION));
        return;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        WriteStdLine(stream, text.substr(start, end - start));
        start = end + 1;
    }
}

void MakeSavePathAbsolute(CommandLineFlags* flags) {
    if (flags->savePath.empty()) return;
    const WideText wide = WidenUtf8(flags->savePath.c_str());
    if (wide.empty()) return;
    const DWORD needed = GetFullPathNameW(wide.data(), 0, nullptr, nullptr);
    if (!needed) return;
    WideText full(needed + 1, L'\0');
    const DWORD got = GetFullPathNameW(wide.data(), needed + 1, full.data(), nullptr);
    if (got && got <= needed) flags->savePath = NarrowToUtf8(full.data(), static_cast<int>(got));
}

namespace {

const wchar_t kAnswerClassName[] = L"TessaryHandOverAnswer";

// What the asking window has heard.
struct HandOverState {
    HWND running = nullptr;
    bool done = false;
    int code = kExitFailed;
};
HandOverState* s_state = nullptr;

std::string TextOf(const COPYDATASTRUCT* data) {
    if (!data || !data->lpData || !data->cbData) return std::string();
    const char* text = static_cast<const char*>(data->lpData);
    std::string line(text, data->cbData);
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    return line;
}

LRESULT CALLBACK AnswerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (message != WM_COPYDATA || !data || !s_state || reinterpret_cast<HWND>(wParam) != s_state->running)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const ULONG_PTR kind = data->dwData & ~static_cast<ULONG_PTR>(0xFF);
    if (kind == kHandOverReady) {
        WriteStdLine(StdStream::Output, TextOf(data));
        return TRUE;
    }
    if (kind == kHandOverDone) {
        const std::string line = TextOf(data);
        if (!line.empty()) WriteStdLine(StdStream::Error, "Tessary: " + line);
        s_state->code = static_cast<int>(data->dwData & 0xFF);
        s_state->done = true;
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Fails with its line on the standard error stream.
int Fail(const char* line) {
    WriteStdLine(StdStream::Error, std::string("Tessary: ") + line);
    return kExitFailed;
}

}  // namespace

int HandOverCommandLine(HWND running, const CommandLineFlags& flags) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = AnswerWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kAnswerClassName;
    RegisterClassW(&wc);
    // A message-only window: it only hears the running copy's answers.
    HWND asker = CreateWindowExW(0, kAnswerClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!asker) return Fail("cannot wait for the running Tessary's answer");
    HandOverState state;
    state.running = running;
    s_state = &state;

    DWORD pid = 0;
    GetWindowThreadProcessId(running, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);

    const std::string request = CommandLineOfRequest(flags);
    COPYDATASTRUCT data = {};
    data.dwData = kHandOverRequest;
    data.cbData = static_cast<DWORD>(request.size() + 1);
    data.lpData = const_cast<char*>(request.c_str());
    DWORD_PTR taken = 0;
    int code = kExitFailed;
    if (!SendMessageTimeoutW(running, WM_COPYDATA, reinterpret_cast<WPARAM>(asker), reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, 10000, &taken)) {
        code = Fail("the running Tessary does not answer");
    } else if (!taken) {
        code = Fail("the running Tessary is busy (a capture, a print or a dialog): try again when it is done");
    } else {
        // Until the answer comes, or the running copy ends without one.
        while (!state.done) {
            const DWORD woke = process ? MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT)
                                       : MsgWaitForMultipleObjects(0, nullptr, FALSE, 500, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            if (state.done) break;
            if ((process && woke == WAIT_OBJECT_0) || !IsWindow(running)) {
                Fail("the running Tessary ended before the capture was done");
                break;
            }
        }
        if (state.done) code = state.code;
    }
    s_state = nullptr;
    if (process) CloseHandle(process);
    DestroyWindow(asker);
    return code;
}

namespace {

// The process's user, as its token names it; empty when it cannot be read.
std::vector<BYTE> UserOfProcess(HANDLE process) {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &opened)) return {};
    const CHandleOwner token(opened);
    std::vector<BYTE> user;
    DWORD needed = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    if (needed && GetTokenInformation(token.Get(), TokenUser, info.data(), needed, &needed)) {
        const PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
        if (IsValidSid(sid)) {
            const BYTE* bytes = static_cast<const BYTE*>(sid);
            user.assign(bytes, bytes + GetLengthSid(sid));
        }
    }
    return user;
}

// The process runs a program file named Tessary.exe.
bool IsTessaryProcess(DWORD pid) {
    PROCESSENTRY32W entry;
    if (!FindProcessEntry(pid, &entry)) return false;
    const std::wstring path = entry.szExeFile;
    const std::size_t slash = path.find_last_of(L"\\/");
    return lstrcmpiW(path.substr(slash == std::wstring::npos ? 0 : slash + 1).c_str(), L"Tessary.exe") == 0;
}

// The asking window is a hand-over's answer window in a Tessary.exe of this user and session:
// any copy of the program (a portable one too), and nothing else, may hand a request over.
bool IsTessaryAnswerWindow(HWND asker) {
    wchar_t className[64] = L"";
    if (!IsWindow(asker) || !GetClassNameW(asker, className, 64) || lstrcmpW(className, kAnswerClassName) != 0)
        return false;
    DWORD pid = 0, ourSession = 0, theirSession = 0;
    if (!GetWindowThreadProcessId(asker, &pid) || !pid) return false;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &ourSession) || !ProcessIdToSessionId(pid, &theirSession) ||
        ourSession != theirSession)
        return false;
    if (!IsTessaryProcess(pid)) return false;
    const CHandleOwner process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
    if (!process.Get()) return false;
    const std::vector<BYTE> theirs = UserOfProcess(process.Get());
    const std::vector<BYTE> ours = UserOfProcess(GetCurrentProcess());
    return !ours.empty() && ours == theirs;
}

}  // namespace

bool ReadHandedOverRequest(WPARAM wParam, LPARAM lParam, HWND* asker, CommandLineFlags* flags) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!data || data->dwData != kHandOverRequest) return false;
    *asker = reinterpret_cast<HWND>(wParam);
    if (!IsTessaryAnswerWindow(*asker)) return false;
    return ReadRequestRecord(data->lpData, data->cbData, flags);
}

void AnswerHandedOverRequest(HWND asker, HWND from, ULONG_PTR kind, const std::string& line) {
    if (!asker || !IsWindow(asker)) return;
    COPYDATASTRUCT data = {};
    data.dwData = kind;
    data.cbData = static_cast<DWORD>(line.size() + 1);
    data.lpData = const_cast<char*>(line.c_str());
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(asker, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&data),
                        SMTO_ABORTIFHUNG, 5000, &ignored);
}
