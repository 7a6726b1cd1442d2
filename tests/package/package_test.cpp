// The packages as a Windows user gets them, run by the test command's package layer
// (scripts/layers/package.sh) in a Wine prefix of their own: the portable copy unpacked from the
// zip, and the installer run silently as an administrator runs it (install, the installed copy
// at work, an install over it, the start at sign-in, a refusal while Tessary runs, removal: in
// folders of any name, with files held open, with the hook library still mapped), and Setup run
// as a user runs it while Tessary runs.
// The layer gives TESSARY_PACKAGE_DIST (the packaging command's folder) and
// TESSARY_PORTABLE_DIR (the zip unpacked there), as Windows paths.

// The one translation unit of these tests: it compiles stb_image, which reads the saved files.
#define STB_IMAGE_IMPLEMENTATION
#include "TessaryVersion.h"
#include "hotkeys/HotKeyFileWin.h"
#include "hotkeys/HotKeys.h"
#include "tests/support/CaptureSteps.h"
#include "tests/support/FileDialog.h"
#include "tests/support/FocusTarget.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace tessary_e2e {
namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessary";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kSettingsKey[] = "Software\\Tessary";
const int kExitTessaryRunning = 3;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string SetupExe() { return Env("TESSARY_PACKAGE_DIST") + "\\Tessary-" TESSARY_VERSION "-setup.exe"; }

std::string Folder(int csidl) {
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::string InstallFolder() { return Folder(CSIDL_LOCAL_APPDATA) + "\\Programs\\Tessary"; }
std::string Shortcut() { return Folder(CSIDL_PROGRAMS) + "\\Tessary.lnk"; }

bool KeyExists(HKEY root, const char* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// A value as text (a DWORD in decimal); "<none>" when there is none.
std::string Value(HKEY root, const char* key, const char* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return "<none>";
    char data[2048] = "";
    DWORD type = 0, size = sizeof data - 1;
    const LONG rc = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(opened);
    if (rc != ERROR_SUCCESS) return "<none>";
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
    data[size] = '\0';
    return data;
}

// Runs a command line and waits for it (bounded); its exit code, or -1.
int RunAndWait(const std::string& commandLine, DWORD timeoutMs = 120000) {
    std::string line = commandLine;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(code);
}

// The whole screen captured with the main window's button and saved as a BMP through the
// file dialog, as a user does: the file (the name and ".bmp") is there and holds a picture of
// the screen's size.
void CaptureAndSave(const TessaryProcess& app, const std::string& file) {
    ASSERT_TRUE(ClickButton(app, IDC_CAPTURE_SCREEN));
    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app); }, 15000)) << "the capture is in the preview";
    ASSERT_TRUE(app.Restored());
    ASSERT_TRUE(ClickButton(app, IDC_SAVE_FILE));
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(app, WaitFileDialog(app), 1, 4, file));
    Picture picture;
    ASSERT_TRUE(Decode(WaitFile(file + ".bmp"), &picture)) << file << ".bmp";
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), picture.w);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), picture.h);
}

// The processes (other than this one) that have this file mapped as a module.
int ProcessesMapping(const std::string& module) {
    HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (processes == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32 process = {};
    process.dwSize = sizeof process;
    int n = 0;
    for (BOOL more = Process32First(processes, &process); more; more = Process32Next(processes, &process)) {
        if (process.th32ProcessID == GetCurrentProcessId()) continue;
        HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process.th32ProcessID);
        if (modules == INVALID_HANDLE_VALUE) continue;
        MODULEENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL m = Module32First(modules, &entry); m; m = Module32Next(modules, &entry))
            if (lstrcmpiA(entry.szExePath, module.c_str()) == 0) {
                ++n;
                break;
            }
        CloseHandle(modules);
    }
    CloseHandle(processes);
    return n;
}

// The leftovers of a hook library that could not be removed at once: renamed copies, and the
// sign-in entry that removes them.
int OldKeytraps(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\Keytrap.old*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileA(find, &found));
    FindClose(find);
    return n;
}

// What of the uninstaller's own file is left in the temporary folder: its folders there (ours and
// NSIS's) and the copy that an earlier version made.
std::vector<std::string> TemporaryLeftovers() {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    std::vector<std::string> found;
    for (const char* pattern : {"Tessary-removal-*", "~nsu*.tmp", "Tessary-Uninstall.exe"}) {
        WIN32_FIND_DATAA entry;
        HANDLE find = FindFirstFileA((std::string(temp) + pattern).c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) continue;
        do found.push_back(entry.cFileName);
        while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    return found;
}

// The program a command line starts: the quoted first word, or the first word.
std::string ProgramOf(const std::string& commandLine) {
    if (!commandLine.empty() && commandLine[0] == '"') return commandLine.substr(1, commandLine.find('"', 1) - 1);
    return commandLine.substr(0, commandLine.find(' '));
}

// The subsystem a program's header names (IMAGE_SUBSYSTEM_WINDOWS_GUI: no console comes up with
// it), or 0 when the file is no program.
int SubsystemOf(const std::string& program) {
    const std::vector<unsigned char> bytes = ReadBytes(program);
    if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return 0;
    const size_t pe = bytes[0x3c] | bytes[0x3d] << 8 | bytes[0x3e] << 16 | bytes[0x3f] << 24;
    // The signature, the file header (20 bytes), then the optional header's subsystem at 68.
    const size_t at = pe + 4 + 20 + 68;
    if (bytes.size() < at + 2 || bytes[pe] != 'P' || bytes[pe + 1] != 'E') return 0;
    return bytes[at] | bytes[at + 1] << 8;
}

// A visible top-level window of the process whose window texts (its own or a child's) include text.
struct TextSearch {
    DWORD pid;
    std::string text;
    HWND found;
};

BOOL CALLBACK FindTextIn(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<TextSearch*>(param);
    char got[1024] = "";
    GetWindowTextA(hwnd, got, sizeof got);
    if (std::string(got).find(search->text) != std::string::npos) search->found = hwnd;
    return search->found == nullptr;
}

BOOL CALLBACK FindTextInTopLevel(HWND top, LPARAM param) {
    auto* search = reinterpret_cast<TextSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(top, &pid);
    if (pid != search->pid || !IsWindowVisible(top)) return TRUE;
    if (FindTextIn(top, param)) EnumChildWindows(top, FindTextIn, param);
    if (search->found) search->found = top;
    return search->found == nullptr;
}

HWND WindowOfProcessWithText(DWORD pid, const std::string& text) {
    TextSearch search{pid, text, nullptr};
    EnumWindows(FindTextInTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The file system's identity of a file (0 when it cannot be opened): a file replaced by a new
// one has another, one overwritten in place keeps it.
unsigned long long FileIdentity(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info = {};
    const BOOL ok = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return ok ? (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow : 0;
}

// Clicks a button of a dialog by its id, as a user's click does.
void Press(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id))); }

// A visible top-level window of another process with this caption whose static texts include text.
HWND WaitWindowWithText(const char* caption, const char* text, DWORD timeoutMs = 30000) {
    HWND found = nullptr;
    WaitFor([&] {
        found = nullptr;
        HWND hwnd = nullptr;
        while (!found && (hwnd = FindWindowExA(nullptr, hwnd, kDialogClassName, caption)) != nullptr) {
            if (!IsWindowVisible(hwnd)) continue;
            char got[1024] = "";
            GetDlgItemTextA(hwnd, kMessageBoxText, got, sizeof got);
            if (std::string(got).find(text) != std::string::npos) found = hwnd;
        }
        return found != nullptr;
    }, timeoutMs);
    return found;
}

// The visible window of the uninstaller (of any process: the one that works is NSIS's copy, not
// the one started) whose texts include text.
HWND RemovalWindow(const std::string& text) {
    const std::string caption = "Tessary " TESSARY_VERSION " Uninstall";
    HWND found = nullptr;
    WaitFor([&] {
        HWND hwnd = nullptr;
        while (!found && (hwnd = FindWindowExA(nullptr, hwnd, kDialogClassName, nullptr)) != nullptr) {
            char got[256] = "";
            GetWindowTextA(hwnd, got, sizeof got);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (IsWindowVisible(hwnd) && std::string(got).rfind(caption, 0) == 0 && WindowOfProcessWithText(pid, text) == hwnd)
                found = hwnd;
        }
        return found != nullptr;
    }, 30000);
    return found;
}

bool Installed() { return Exists(InstallFolder() + "\\Tessary.exe") && KeyExists(HKEY_CURRENT_USER, kUninstallKey); }

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (Env("TESSARY_PACKAGE_DIST").empty()) GTEST_SKIP() << "run by scripts/layers/package.sh";
    }

    // The installer, silent, with these further arguments: its exit code.
    static int SilentInstall(const std::string& more = "") { return RunAndWait("\"" + SetupExe() + "\" /S" + more); }

    void EnsureInstalled() {
        if (!Installed()) {
            ASSERT_EQ(0, SilentInstall());
        }
    }

    // The quiet removal that the installed-programs entry names: its exit code.
    static int QuietUninstall() { return RunAndWait(Value(HKEY_CURRENT_USER, kUninstallKey, "QuietUninstallString")); }

    // No install of the tests before: the entry's folder (any folder) removed.
    void EnsureNotInstalled() {
        if (KeyExists(HKEY_CURRENT_USER, kUninstallKey)) {
            const std::string folder = Value(HKEY_CURRENT_USER, kUninstallKey, "InstallLocation");
            ASSERT_EQ(0, QuietUninstall());
            ASSERT_TRUE(WaitFor([&] { return !Exists(folder); }, 30000)) << folder;
        }
        ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    }

    // The hot-key file as the installed copy makes it at its first start.
    void EnsureHotKeyFile() {
        if (Exists(HotKeyFilePathWin())) return;
        TessaryProcess app(InstallFolder() + "\\Tessary.exe");
        ASSERT_TRUE(app.Start());
        app.Stop();
        ASSERT_TRUE(Exists(HotKeyFilePathWin()));
    }
};

TEST_F(PackageTest, PortableCopyFromTheZipCapturesAndLeavesNoTraceInTheRegistry) {
    const std::string folder = Env("TESSARY_PORTABLE_DIR");
    for (const char* file : {"Tessary.exe", "Keytrap.dll", "Tessary.html", "ReadMe.txt", "Tessary.ini",
                             "Licences\\libjpeg-turbo.txt", "Licences\\libpng.txt", "Licences\\zlib.txt",
                             "Licences\\mingw-w64-runtime.txt", "Licences\\gcc-runtime.txt"})
        EXPECT_TRUE(Exists(folder + "\\" + file)) << file;
    {
        TessaryProcess app(folder + "\\Tessary.exe");
        ASSERT_TRUE(app.Start()) << "the main window appears";
        ASSERT_NO_FATAL_FAILURE(CaptureAndSave(app, TestFolder("package") + "portable"));
        app.Stop();
    }
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

// The manifest a program carries for the loader (empty when none).
std::string ManifestOf(const std::string& path) {
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "";
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    std::string xml = text ? std::string(text, SizeofResource(module, found)) : std::string();
    FreeLibrary(module);
    return xml;
}

TEST_F(PackageTest, SilentInstallIsForTheUserAloneAndTheInstalledCopyCaptures) {
    ASSERT_FALSE(Installed()) << "a fresh prefix";
    ASSERT_EQ(0, SilentInstall());
    const std::string dir = InstallFolder();
    for (const char* file : {"Tessary.exe", "Keytrap.dll", "Tessary.html", "ReadMe.txt", "Uninstall.exe",
                             "Licences\\libjpeg-turbo.txt", "Licences\\nsis.txt"})
        EXPECT_TRUE(Exists(dir + "\\" + file)) << file;
    EXPECT_FALSE(Exists(dir + "\\Tessary.ini")) << "an installed copy keeps its settings in the registry";
    EXPECT_TRUE(Exists(Shortcut()));

    EXPECT_EQ("Tessary", Value(HKEY_CURRENT_USER, kUninstallKey, "DisplayName"));
    EXPECT_EQ(TESSARY_VERSION, Value(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"));
    EXPECT_EQ("The Tessary developers", Value(HKEY_CURRENT_USER, kUninstallKey, "Publisher"));
    EXPECT_EQ(dir, Value(HKEY_CURRENT_USER, kUninstallKey, "InstallLocation"));
    EXPECT_EQ("\"" + dir + "\\Uninstall.exe\"", Value(HKEY_CURRENT_USER, kUninstallKey, "UninstallString"));
    // The size in KiB: at least the program's own.
    const std::string size = Value(HKEY_CURRENT_USER, kUninstallKey, "EstimatedSize");
    ASSERT_NE("<none>", size);
    HANDLE exe = CreateFileA((dir + "\\Tessary.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, exe);
    const DWORD exeBytes = GetFileSize(exe, nullptr);
    CloseHandle(exe);
    EXPECT_GE(std::stoul(size), exeBytes / 1024) << size;
    EXPECT_LT(std::stoul(size), 16u * 1024) << size;

    EXPECT_EQ("<none>", Value(HKEY_CURRENT_USER, kRunKey, "Tessary")) << "no start at sign-in unless chosen";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << "nothing for all users";

    TessaryProcess app(dir + "\\Tessary.exe");
    ASSERT_TRUE(app.Start());
    ASSERT_NO_FATAL_FAILURE(CaptureAndSave(app, TestFolder("package") + "installed"));
}

// The installer and the uninstaller it writes start as the user who runs them: their manifests
// ask for the invoker's rights, never for an administrator's.
TEST_F(PackageTest, SetupAndUninstallerAskForNoElevation) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    for (const std::string& program : {SetupExe(), InstallFolder() + "\\Uninstall.exe"}) {
        SCOPED_TRACE(program);
        const std::string xml = ManifestOf(program);
        EXPECT_NE(std::string::npos, xml.find("level=\"asInvoker\"")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("requireAdministrator"));
        EXPECT_EQ(std::string::npos, xml.find("highestAvailable"));
    }
}

TEST_F(PackageTest, InstallOverKeepsTheHotKeysTheSettingsAndTheChoiceOfStartAtSignIn) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    ASSERT_NO_FATAL_FAILURE(EnsureHotKeyFile());
    const std::string keyFile = HotKeyFilePathWin();
    ASSERT_TRUE(WriteHotKeyKind(keyFile, HK_SCREEN, HotKeys(VK_CONTROL, VK_F7, 0, 2), "CTRL+F7"));
    const std::vector<unsigned char> keys = ReadBytes(keyFile);
    HKEY settings = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &settings, nullptr));
    const char kept[] = "kept";
    RegSetValueExA(settings, "PackageTest", 0, REG_SZ, reinterpret_cast<const BYTE*>(kept), sizeof kept);
    RegCloseKey(settings);

    ASSERT_EQ(0, SilentInstall(" /AUTOSTART=1"));
    EXPECT_EQ(keys, ReadBytes(keyFile)) << "the hot-key file is untouched";
    EXPECT_EQ("kept", Value(HKEY_CURRENT_USER, kSettingsKey, "PackageTest"));
    const std::string runLine = "\"" + InstallFolder() + "\\Tessary.exe\" /tray";
    EXPECT_EQ(runLine, Value(HKEY_CURRENT_USER, kRunKey, "Tessary"));
    ASSERT_EQ(0, SilentInstall()) << "again, without saying";
    EXPECT_EQ(runLine, Value(HKEY_CURRENT_USER, kRunKey, "Tessary")) << "an install over keeps the choice";

    // The installed copy works with the changed key from another program.
    TessaryProcess app(InstallFolder() + "\\Tessary.exe");
    ASSERT_TRUE(app.Start());
    FocusTarget focus;
    ASSERT_TRUE(focus.Start(250, 500, 300, 150));
    PressCombination({VK_CONTROL, VK_F7});
    EXPECT_TRUE(WaitFor([&] { return ScrollBarsShown(app); }, 15000)) << "CTRL+F7 captured the screen";
    ASSERT_TRUE(app.Restored());
}

TEST_F(PackageTest, TheSignInEntryStartsTessaryInTheTrayWithNoWindowShown) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    ASSERT_EQ(0, SilentInstall(" /AUTOSTART=1"));
    const std::string runLine = Value(HKEY_CURRENT_USER, kRunKey, "Tessary");
    const std::string exe = InstallFolder() + "\\Tessary.exe";
    ASSERT_EQ("\"" + exe + "\" /tray", runLine);

    TessaryProcess app(exe, "/tray");
    ASSERT_TRUE(app.StartInTray());
    app.CatchUp();
    EXPECT_FALSE(IsWindowVisible(app.Hwnd())) << "no main window shown";
    EXPECT_TRUE(WaitFor([&] { return app.TrayIconShown(); }, 5000)) << "the tray icon is there";
    EXPECT_FALSE(IsWindowVisible(app.Hwnd())) << "still hidden once the program is idle";
    // A double click on the tray icon brings the window.
    app.TrayMessage(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(app.Restored());
}

TEST_F(PackageTest, SilentRunsStopWithAnErrorWhileTessaryRunsAndLeaveItRunning) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    const std::string dir = InstallFolder();
    TessaryProcess app(dir + "\\Tessary.exe");
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(kExitTessaryRunning, SilentInstall());
    EXPECT_EQ(kExitTessaryRunning, RunAndWait("\"" + dir + "\\Uninstall.exe\" /S _?=" + dir));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app.Process(), 0)) << "Tessary was not ended";
    EXPECT_TRUE(IsWindow(app.Hwnd()));
    EXPECT_TRUE(Exists(dir + "\\Tessary.exe"));
    EXPECT_TRUE(Exists(dir + "\\Uninstall.exe"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
}

// Another program that took keys while the hooks were on keeps Keytrap.dll mapped for a while
// after Tessary has ended; an install over it must still put the new library in place.
TEST_F(PackageTest, InstallOverReplacesAHookLibraryThatAnotherProgramStillMaps) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    const std::string dir = InstallFolder();
    const std::string keytrap = dir + "\\Keytrap.dll";
    FocusTarget focus;
    {
        TessaryProcess app(dir + "\\Tessary.exe");
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(focus.Start(250, 500, 300, 150));
        PressCombination({VK_SHIFT, 'A'});
        EXPECT_TRUE(WaitFor([&] { return ProcessesMapping(keytrap) >= 2; }, 5000))
            << "Tessary and the program with the keyboard map the hook library";
        app.Stop();
    }
    const int holders = ProcessesMapping(keytrap);
    const unsigned long long before = FileIdentity(keytrap);
    ASSERT_NE(0u, before);
    std::cout << "[ note ] after Tessary ended, " << holders << " other process(es) still map its Keytrap.dll"
              << std::endl;
    ASSERT_EQ(0, SilentInstall());
    const unsigned long long after = FileIdentity(keytrap);
    EXPECT_NE(0u, after) << "a library is in place";
    // Never written over in place: a program that maps the old one would read the new bytes.
    EXPECT_NE(before, after) << "the new library is a file of its own";
    const int old = OldKeytraps(dir);
    const std::string cleanup = Value(HKEY_CURRENT_USER, kRunOnceKey, "TessaryCleanup");
    std::cout << "[ note ] the install over it found the old library "
              << (old ? "held: renamed aside, removed at the next sign-in" : "free: removed at once") << std::endl;
    if (old) EXPECT_NE("<none>", cleanup) << "what could not be removed goes at the next sign-in";
    else EXPECT_EQ("<none>", cleanup);

    // Whether the other program lets go of the old library once it gets input again.
    const std::string renamed = dir + "\\Keytrap.old1";
    PressCombination({VK_SHIFT, 'B'});
    const bool released = WaitFor([&] { return ProcessesMapping(keytrap) + ProcessesMapping(renamed) == 0; }, 3000);
    std::cout << "[ note ] the other program " << (released ? "let go of" : "still maps")
              << " the old Keytrap.dll after further input" << std::endl;
    focus.Stop();
    if (old) {
        // The sign-in entry's command, run as the system runs it, removes what was set aside.
        EXPECT_EQ(0, ProcessesMapping(renamed));
        RunAndWait(cleanup);
        EXPECT_EQ(0, OldKeytraps(dir)) << cleanup;
        EXPECT_TRUE(Exists(keytrap)) << "the new library stays";
        EXPECT_TRUE(Exists(dir + "\\Tessary.exe")) << "and the folder with it";
        HKEY runOnce = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRunOnceKey, 0, KEY_SET_VALUE, &runOnce) == ERROR_SUCCESS) {
            RegDeleteValueA(runOnce, "TessaryCleanup");  // as the system does before it runs it
            RegCloseKey(runOnce);
        }
    }
}

// Interactively the installer asks a running Tessary to close and waits for it; Tessary's own
// close path asks to save a capture first. Cancel in the installer's question leaves it be.
TEST_F(PackageTest, InteractiveSetupAsksTessaryToCloseAndWaitsForItsAnswer) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    const std::string dir = InstallFolder();
    TessaryProcess app(dir + "\\Tessary.exe");
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(ClickButton(app, IDC_CAPTURE_SCREEN));
    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app); }, 15000));
    ASSERT_TRUE(app.Restored());
    const std::string caption = "Tessary " TESSARY_VERSION " Setup";

    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "OK" : "Cancel");
        std::string line = "\"" + SetupExe() + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION setup = {};
        ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &setup));
        HWND question = WaitWindowWithText(caption.c_str(), "Tessary is running");
        EXPECT_NE(nullptr, question) << "Setup says that Tessary runs";
        if (question) Press(question, goOn ? IDOK : IDCANCEL);
        if (goOn) {
            EXPECT_EQ("Save Capture Before Exiting?", AnswerBox(app, "Save?", IDCANCEL)) << "Tessary asks first";
            EXPECT_TRUE(app.Exited(15000)) << "Tessary closed itself";
            // Setup goes on to its first page; leave it there.
            HWND wizard = nullptr;
            EXPECT_TRUE(WaitFor([&] {
                wizard = nullptr;
                HWND hwnd = nullptr;
                while (!wizard && (hwnd = FindWindowExA(nullptr, hwnd, kDialogClassName, nullptr)) != nullptr) {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(hwnd, &pid);
                    if (pid == setup.dwProcessId && IsWindowVisible(hwnd) && GetDlgItem(hwnd, IDCANCEL)) wizard = hwnd;
                }
                return wizard != nullptr;
            }, 30000)) << "Setup's first page";
            if (wizard) Press(wizard, IDCANCEL);
        }
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(setup.hProcess, 30000)) << "Setup ends";
        CloseHandle(setup.hProcess);
        CloseHandle(setup.hThread);
        if (!goOn) {
            EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app.Process(), 0)) << "Cancel leaves Tessary running";
        }
    }
}

// A box of Tessary's is up (captioned "Tessary", as the main window is) when Setup starts. Setup
// leaves the box to the user, says what it waits for, and asks the main window to close once the
// box has been answered.
TEST_F(PackageTest, SetupWaitsForTessarysOwnBoxToBeAnsweredAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    TessaryProcess app(InstallFolder() + "\\Tessary.exe");
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(ClickButton(app, IDC_CAPTURE_SCREEN));
    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app); }, 15000));
    ASSERT_TRUE(app.Restored());
    // A save into a folder that is not there: "Unable to create ..." stays up.
    ASSERT_TRUE(ClickButton(app, IDC_SAVE_FILE));
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(app, WaitFileDialog(app), 1, 4, TestFolder("package") + "gone\\shot"));
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        box = app.FindOwnWhere(kDialogClassName, kMainWindowCaption, [&](HWND hwnd) {
            return hwnd != app.Hwnd() && IsWindowVisible(hwnd) && BoxText(hwnd).find("Unable to create") == 0;
        });
        return box != nullptr;
    }, 15000));

    std::string line = "\"" + SetupExe() + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION setup = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &setup));
    HWND question = WaitWindowWithText("Tessary " TESSARY_VERSION " Setup", "Tessary is running");
    EXPECT_NE(nullptr, question) << "Setup says that Tessary runs";
    if (question) Press(question, IDOK);
    HWND waiting = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (waiting = WindowOfProcessWithText(setup.dwProcessId, "Waiting for Tessary to close")) != nullptr; }, 15000))
        << "Setup says what it waits for";
    if (waiting) {
        EXPECT_TRUE(WindowOfProcessWithText(setup.dwProcessId, "answer it there"));
    }
    // Setup's wait goes on: the box is Tessary's question to the user, not Setup's to answer.
    app.CatchUp();
    EXPECT_TRUE(IsWindow(box) && IsWindowVisible(box)) << "the box is still up";
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app.Process(), 0)) << "Tessary still runs";
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(setup.hProcess, 0)) << "Setup still waits";

    // The user answers the box; then Tessary is asked to close, and asks about its capture.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] {
        if (WaitForSingleObject(app.Process(), 0) == WAIT_OBJECT_0) return true;
        HWND save = app.FindOwnWhere(kDialogClassName, "Save?", [&](HWND hwnd) { return IsWindowVisible(hwnd); });
        if (save) PostMessageA(save, WM_COMMAND, IDCANCEL, 0);  // leave without saving
        return false;
    }, 30000)) << "Tessary closed once its box was answered";
    HWND wizard = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        wizard = nullptr;
        HWND hwnd = nullptr;
        while (!wizard && (hwnd = FindWindowExA(nullptr, hwnd, kDialogClassName, nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == setup.dwProcessId && IsWindowVisible(hwnd) && GetDlgItem(hwnd, IDCANCEL) &&
                !WindowOfProcessWithText(setup.dwProcessId, "Waiting for Tessary"))
                wizard = hwnd;
        }
        return wizard != nullptr;
    }, 30000)) << "Setup's first page";
    if (wizard) Press(wizard, IDCANCEL);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(setup.hProcess, 30000)) << "Setup ends";
    if (WaitForSingleObject(setup.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(setup.hProcess, 1);
    CloseHandle(setup.hProcess);
    CloseHandle(setup.hThread);
}

TEST_F(PackageTest, SilentUninstallLeavesNothingButTheHotKeyFile) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    ASSERT_EQ(0, SilentInstall(" /AUTOSTART=1"));
    ASSERT_NO_FATAL_FAILURE(EnsureHotKeyFile());
    const std::string dir = InstallFolder();
    // What the platform does with a hook library that another program still maps: this test
    // program got input while Tessary's hooks were installed.
    const std::string keytrap = dir + "\\Keytrap.dll";
    std::cout << "[ note ] Keytrap.dll of the install " << (GetModuleHandleA(keytrap.c_str()) ? "is" : "is not")
              << " still mapped in the test program before the uninstall" << std::endl;
    const std::string keyFile = HotKeyFilePathWin();
    ASSERT_TRUE(Exists(keyFile));

    const std::string quiet = Value(HKEY_CURRENT_USER, kUninstallKey, "QuietUninstallString");
    // The uninstaller itself, run in place and waited for, so that it reports how it ended; no
    // command interpreter reads the folder.
    ASSERT_EQ("\"" + dir + "\\Uninstall.exe\" /S _?=" + dir, quiet);
    EXPECT_EQ(0, RunAndWait(quiet));
    EXPECT_FALSE(Exists(dir + "\\Tessary.exe"));
    EXPECT_TRUE(WaitFor([&] { return !Exists(dir); }, 30000)) << "the program's folder goes once the uninstaller has ended";
    EXPECT_TRUE(WaitFor([&] { return TemporaryLeftovers().empty(); }, 30000))
        << "nothing of the uninstaller stays in the temporary folder: " << ::testing::PrintToString(TemporaryLeftovers());
    EXPECT_FALSE(Exists(Shortcut()));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    EXPECT_EQ("<none>", Value(HKEY_CURRENT_USER, kRunKey, "Tessary"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_EQ("<none>", Value(HKEY_CURRENT_USER, kRunOnceKey, "TessaryCleanup")) << "nothing left for the next sign-in";
    EXPECT_TRUE(Exists(keyFile)) << "the hot-key file stays for other installs";
}

// Folders whose names mean something to a command interpreter: & ends a command, ^ escapes, %
// names a variable. The quiet removal works on the folder itself; the folder that a command
// interpreter would have cut it to ("C:\Pkg R" for "C:\Pkg R&D") keeps its files.
TEST_F(PackageTest, QuietUninstallRemovesAFolderOfAnyName) {
    ASSERT_NO_FATAL_FAILURE(EnsureNotInstalled());
    const std::string decoy = "C:\\Pkg R";
    ASSERT_TRUE(CreateDirectoryA(decoy.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    for (const char* file : {"\\Tessary.exe", "\\ReadMe.txt"}) {
        WriteBytes(decoy + file, {'k', 'e', 'p', 't'});
        ASSERT_TRUE(Exists(decoy + file));
    }
    for (const char* folder : {"C:\\Pkg R&D\\Tessary", "C:\\Pkg ^1\\Tessary", "C:\\Pkg %WINDIR% 1\\Tessary",
                               "C:\\Pkg R&D ^x %WINDIR%\\Tessary"}) {
        SCOPED_TRACE(folder);
        ASSERT_EQ(0, SilentInstall(std::string(" /D=") + folder));
        ASSERT_TRUE(Exists(std::string(folder) + "\\Tessary.exe"));
        EXPECT_EQ(folder, Value(HKEY_CURRENT_USER, kUninstallKey, "InstallLocation"));
        EXPECT_EQ(0, QuietUninstall());
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
        EXPECT_FALSE(Exists(std::string(folder) + "\\Tessary.exe"));
        EXPECT_TRUE(WaitFor([&] { return !Exists(folder); }, 30000)) << "the folder goes";
        EXPECT_TRUE(WaitFor([&] { return TemporaryLeftovers().empty(); }, 30000))
            << ::testing::PrintToString(TemporaryLeftovers());
        // The parent is the test's own, made by the install.
        const std::string parent = std::string(folder).substr(0, std::string(folder).rfind('\\'));
        RemoveDirectoryA(parent.c_str());
        ASSERT_NO_FATAL_FAILURE(EnsureNotInstalled());
    }
    for (const char* file : {"\\Tessary.exe", "\\ReadMe.txt"}) EXPECT_TRUE(Exists(decoy + file)) << file;
}

// The folder may be one the user chose and keeps other files in: only what was installed goes,
// each file by its name.
TEST_F(PackageTest, UninstallRemovesOnlyTheFilesItInstalled) {
    ASSERT_NO_FATAL_FAILURE(EnsureNotInstalled());
    const std::string dir = "C:\\Users Own Folder";
    ASSERT_EQ(0, SilentInstall(" /D=" + dir));
    const char* const kept[] = {"\\notes.txt", "\\Keytrap.notes", "\\Licences\\mine.txt", "\\Licences\\zlib.txt.bak"};
    for (const char* file : kept) {
        WriteBytes(dir + file, {'m', 'i', 'n', 'e'});
        ASSERT_TRUE(Exists(dir + file)) << file;
    }
    EXPECT_EQ(0, QuietUninstall());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    for (const char* file : {"\\Tessary.exe", "\\Keytrap.dll", "\\Tessary.html", "\\ReadMe.txt", "\\Licences\\zlib.txt",
                             "\\Licences\\nsis.txt"})
        EXPECT_FALSE(Exists(dir + file)) << file;
    EXPECT_TRUE(WaitFor([&] { return !Exists(dir + "\\Uninstall.exe"); }, 30000));
    for (const char* file : kept) EXPECT_TRUE(Exists(dir + file)) << file << " is the user's";
    EXPECT_TRUE(WaitFor([&] { return TemporaryLeftovers().empty(); }, 30000))
        << ::testing::PrintToString(TemporaryLeftovers());
    for (const char* file : kept) DeleteFileA((dir + file).c_str());
    RemoveDirectoryA((dir + "\\Licences").c_str());
    RemoveDirectoryA(dir.c_str());
}

// A file held open by another program cannot be removed: the removal says so with exit code 2
// and keeps the installed-programs entry, the settings and the uninstaller, so that it can be run
// again. Tessary.exe held stops it before anything else goes.
TEST_F(PackageTest, AFileTheUninstallerCannotRemoveKeepsTheEntryAndEndsWithCode2) {
    for (const char* held : {"\\Tessary.exe", "\\ReadMe.txt", "\\Licences\\zlib.txt"}) {
        SCOPED_TRACE(held);
        ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
        const std::string dir = InstallFolder();
        HKEY settings = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &settings, nullptr));
        RegCloseKey(settings);
        // Open as an editor or a virus scanner holds a file: others may read it, not delete it.
        HANDLE file = CreateFileA((dir + held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        EXPECT_EQ(2, QuietUninstall());
        CloseHandle(file);
        EXPECT_TRUE(Exists(dir + held));
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kUninstallKey)) << "the entry stays";
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kSettingsKey)) << "the settings stay";
        EXPECT_TRUE(Exists(dir + "\\Uninstall.exe")) << "the entry's uninstaller stays";
        if (std::string(held) == "\\Tessary.exe") {
            for (const char* other : {"\\Keytrap.dll", "\\ReadMe.txt", "\\Licences\\zlib.txt"})
                EXPECT_TRUE(Exists(dir + other)) << other << ": nothing goes while the program stays";
            EXPECT_TRUE(Exists(Shortcut()));
        } else {
            EXPECT_FALSE(Exists(dir + "\\Tessary.exe"));
        }
        // Once the file is free, the removal run again finishes.
        EXPECT_EQ(0, QuietUninstall());
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
        EXPECT_TRUE(WaitFor([&] { return !Exists(dir); }, 30000));
    }
}

// The same from NSIS's copy in the temporary folder ("Uninstall.exe /S"; the entry's own
// UninstallString runs it so): the uninstaller that the kept entry names stays, and the copy goes
// all the same.
TEST_F(PackageTest, ARemovalFromTheTemporaryCopyThatLeavesAFileKeepsTheUninstallerAndTheCopyGoes) {
    for (const char* held : {"\\ReadMe.txt", "\\Licences\\zlib.txt", "\\Tessary.exe"}) {
        SCOPED_TRACE(held);
        ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
        const std::string dir = InstallFolder();
        HANDLE file = CreateFileA((dir + held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        // Returns at once; the copy has done its work when it has gone.
        EXPECT_EQ(0, RunAndWait("\"" + dir + "\\Uninstall.exe\" /S"));
        EXPECT_TRUE(WaitFor([&] { return TemporaryLeftovers().empty(); }, 60000))
            << "the copy goes: " << ::testing::PrintToString(TemporaryLeftovers());
        CloseHandle(file);
        EXPECT_TRUE(Exists(dir + held));
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kUninstallKey)) << "the entry stays";
        EXPECT_TRUE(Exists(dir + "\\Uninstall.exe")) << "and the uninstaller it names";
        EXPECT_EQ(0, QuietUninstall()) << "the removal run again finishes";
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
        EXPECT_TRUE(WaitFor([&] { return !Exists(dir); }, 30000));
    }
}

// A removal that left a file while Keytrap.dll was still mapped: the sign-in clean-up removes
// the copy set aside, but the uninstaller stays with the entry that names it, to be run again.
TEST_F(PackageTest, TheSignInCleanUpKeepsTheUninstallerOfARemovalThatLeftAFile) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    const std::string dir = InstallFolder();
    HMODULE keytrap = LoadLibraryA((dir + "\\Keytrap.dll").c_str());
    ASSERT_NE(nullptr, keytrap);
    HANDLE file = CreateFileA((dir + "\\ReadMe.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_EQ(2, QuietUninstall());
    CloseHandle(file);
    FreeLibrary(keytrap);
    EXPECT_EQ(1, OldKeytraps(dir)) << "set aside";
    const std::string cleanup = Value(HKEY_CURRENT_USER, kRunOnceKey, "TessaryCleanup");
    ASSERT_NE("<none>", cleanup);

    // The next sign-in runs it (the system takes the value away first).
    HKEY runOnce = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kRunOnceKey, 0, KEY_SET_VALUE, &runOnce));
    RegDeleteValueA(runOnce, "TessaryCleanup");
    RegCloseKey(runOnce);
    EXPECT_EQ(0, RunAndWait(cleanup));
    EXPECT_EQ(0, OldKeytraps(dir));
    EXPECT_TRUE(WaitFor([&] { return TemporaryLeftovers().empty(); }, 30000))
        << ::testing::PrintToString(TemporaryLeftovers());
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kUninstallKey)) << "the entry stays";
    EXPECT_TRUE(Exists(dir + "\\Uninstall.exe")) << "and the uninstaller it names";
    EXPECT_TRUE(Exists(dir + "\\ReadMe.txt"));

    EXPECT_EQ(0, QuietUninstall());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    EXPECT_TRUE(WaitFor([&] { return !Exists(dir); }, 30000)) << "the folder goes";
    EXPECT_EQ("<none>", Value(HKEY_CURRENT_USER, kRunOnceKey, "TessaryCleanup"));
}

// A Keytrap.dll that another program still maps is renamed aside and counts as removed; the
// sign-in clean-up that removes it and the rest is a window program (no console comes up at
// sign-in), and leaves nothing behind.
TEST_F(PackageTest, AHookLibraryStillMappedGoesAtTheNextSignInWithNoConsole) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    const std::string dir = InstallFolder();
    // This program maps it, as a program that got keys while the hooks were on does.
    HMODULE keytrap = LoadLibraryA((dir + "\\Keytrap.dll").c_str());
    ASSERT_NE(nullptr, keytrap);
    EXPECT_EQ(0, QuietUninstall());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    EXPECT_FALSE(Exists(dir + "\\Tessary.exe"));
    EXPECT_FALSE(Exists(dir + "\\Keytrap.dll"));
    EXPECT_EQ(1, OldKeytraps(dir)) << "set aside";
    const std::string cleanup = Value(HKEY_CURRENT_USER, kRunOnceKey, "TessaryCleanup");
    ASSERT_NE("<none>", cleanup);
    EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, SubsystemOf(ProgramOf(cleanup))) << cleanup;
    FreeLibrary(keytrap);

    // The next sign-in runs it.
    EXPECT_EQ(0, RunAndWait(cleanup));
    EXPECT_TRUE(WaitFor([&] { return !Exists(dir); }, 30000)) << "the folder goes";
    EXPECT_TRUE(WaitFor([&] { return TemporaryLeftovers().empty(); }, 30000))
        << ::testing::PrintToString(TemporaryLeftovers());
    EXPECT_EQ("<none>", Value(HKEY_CURRENT_USER, kRunOnceKey, "TessaryCleanup"));
}

// "Uninstall.exe /S" returns at once and lets NSIS's copy in the temporary folder do the work;
// that copy, too, goes once it has ended.
TEST_F(PackageTest, UninstallExeSilentLeavesNoCopyInTheTemporaryFolder) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    const std::string dir = InstallFolder();
    EXPECT_EQ(0, RunAndWait("\"" + dir + "\\Uninstall.exe\" /S"));
    EXPECT_TRUE(WaitFor([&] { return !Exists(dir); }, 60000)) << "the folder goes";
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    EXPECT_TRUE(WaitFor([&] { return TemporaryLeftovers().empty(); }, 30000))
        << ::testing::PrintToString(TemporaryLeftovers());
}

// A removal started from the entry's UninstallString or as "Uninstall.exe /S" runs from NSIS's
// copy in the temporary folder. Stopped before it removed anything (Tessary runs: silent, or
// Cancel in its question; Cancel on the first page), it leaves the install as it was, and the
// copy goes all the same.
TEST_F(PackageTest, ARemovalStoppedBeforeItBeganLeavesNoCopyInTheTemporaryFolder) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    const std::string dir = InstallFolder();
    enum class Stop { SilentWhileTessaryRuns, CancelWhileTessaryRuns, CancelOnTheFirstPage };
    for (const Stop stop : {Stop::SilentWhileTessaryRuns, Stop::CancelWhileTessaryRuns, Stop::CancelOnTheFirstPage}) {
        const char* const kNames[] = {"silent while Tessary runs", "Cancel while Tessary runs", "Cancel on the first page"};
        SCOPED_TRACE(kNames[static_cast<int>(stop)]);
        TessaryProcess app(dir + "\\Tessary.exe");
        if (stop != Stop::CancelOnTheFirstPage) ASSERT_TRUE(app.Start());
        const std::string line = "\"" + dir + "\\Uninstall.exe\"" + (stop == Stop::SilentWhileTessaryRuns ? " /S" : "");
        EXPECT_EQ(0, RunAndWait(line)) << "the first process returns at once";
        if (stop == Stop::CancelWhileTessaryRuns) {
            HWND question = RemovalWindow("Tessary is running");
            EXPECT_NE(nullptr, question);
            if (question) Press(question, IDCANCEL);
        } else if (stop == Stop::CancelOnTheFirstPage) {
            HWND page = RemovalWindow("Uninstall");
            EXPECT_NE(nullptr, page);
            if (page) Press(page, IDCANCEL);
        }
        EXPECT_TRUE(WaitFor([&] { return TemporaryLeftovers().empty(); }, 60000))
            << "the copy goes: " << ::testing::PrintToString(TemporaryLeftovers());
        EXPECT_TRUE(Exists(dir + "\\Tessary.exe"));
        EXPECT_TRUE(Exists(dir + "\\Uninstall.exe"));
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
        if (stop != Stop::CancelOnTheFirstPage) {
            EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(app.Process(), 0)) << "Tessary was not ended";
            app.Stop();
        }
    }
}

// Interactively, a removal that leaves a file names it and ends on a page that says it did not
// finish, not "completed successfully".
TEST_F(PackageTest, AnInteractiveRemovalThatLeavesAFileSaysItDidNotFinish) {
    ASSERT_NO_FATAL_FAILURE(EnsureInstalled());
    const std::string dir = InstallFolder();
    HANDLE file = CreateFileA((dir + "\\ReadMe.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_EQ(0, RunAndWait("\"" + dir + "\\Uninstall.exe\""));
    HWND page = RemovalWindow("Uninstall");
    ASSERT_NE(nullptr, page);
    Press(page, IDOK);  // the first page's Uninstall
    HWND box = RemovalWindow("could not be removed");
    EXPECT_NE(nullptr, box);
    if (box) {
        EXPECT_NE(std::string::npos, BoxText(box).find(dir + "\\ReadMe.txt")) << BoxText(box);
        Press(box, IDOK);
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(page, &pid);
    EXPECT_TRUE(WaitFor([&] { return WindowOfProcessWithText(pid, "not completed") == page; }, 30000)) << "the last page says so";
    EXPECT_EQ(nullptr, WindowOfProcessWithText(pid, "was completed successfully"));
    Press(page, IDCANCEL);  // the one button a page that did not finish leaves
    EXPECT_TRUE(WaitFor([&] { return TemporaryLeftovers().empty(); }, 60000))
        << ::testing::PrintToString(TemporaryLeftovers());
    CloseHandle(file);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
    EXPECT_TRUE(Exists(dir + "\\Uninstall.exe"));
    EXPECT_EQ(0, QuietUninstall());
    EXPECT_TRUE(WaitFor([&] { return !Exists(dir); }, 30000));
}

}  // namespace
}  // namespace tessary_e2e
