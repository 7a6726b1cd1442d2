// Keytrap.dll as the platform's loader sees it, and the install and hand-over calls.
#include "hooklib/Keytrap.h"
#include "hotkeys/HotKeyFileWin.h"

#include "app/HotKeyStartup.h"

#include "base/Messages.h"
#include "tests/support/WinWait.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(KeytrapLibrary, ExportsSixUndecoratedNames) {
    HMODULE imported = GetModuleHandleA("Keytrap.dll");
    ASSERT_NE(imported, nullptr) << "imported at load time";
    HMODULE lib = LoadLibraryA((ProgramFolder() + "\\Keytrap.dll").c_str());
    ASSERT_EQ(imported, lib);
    for (const char* name : {"InstallHook", "InstallMouseHook", "KeyboardHook", "MouseHook", "ReadData", "ReadDataHK"})
        EXPECT_NE(GetProcAddress(lib, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(lib, "InstallHook@8"), nullptr);
    EXPECT_EQ(GetProcAddress(lib, "_KeyboardHook@12"), nullptr);
    FreeLibrary(lib);
}

TEST(KeytrapLibrary, InstallTwiceAndRemoveTwice) {
    HWND owner = GetDesktopWindow();
    EXPECT_EQ(0, InstallHook(owner, 0)) << "removal when not installed";
    EXPECT_EQ(1, InstallHook(owner, 1));
    EXPECT_EQ(0, InstallHook(owner, 1));
    EXPECT_NE(0, InstallHook(owner, 0));
    EXPECT_EQ(0, InstallHook(owner, 0));

    EXPECT_EQ(0, InstallMouseHook(owner, 0));
    EXPECT_EQ(1, InstallMouseHook(owner, 1));
    EXPECT_EQ(0, InstallMouseHook(owner, 1));
    EXPECT_NE(0, InstallMouseHook(owner, 0));
    EXPECT_EQ(0, InstallMouseHook(owner, 0));
}

TEST(KeytrapLibrary, ReadDataAcceptsEveryType) {
    HotKeys keys(0x41, 0, 0, 1);
    for (int type : {0, 1, 2, 3, 4, 5, -1}) EXPECT_EQ(1, ReadData(&keys, type)) << type;
    HotKeys defaults[4] = {DefaultHotKeys(1), DefaultHotKeys(2), DefaultHotKeys(3), DefaultHotKeys(4)};
    for (int kind = 1; kind <= 4; ++kind) ReadData(&defaults[kind - 1], kind);
}

namespace {

std::vector<std::string> g_boxes;
std::vector<MessageRequest> g_requests;
int RecordBox(const MessageRequest& request) {
    g_boxes.push_back(request.text);
    g_requests.push_back(request);
    return IDOK;
}

std::vector<unsigned char> FileBytes(const std::string& path) {
    std::vector<unsigned char> bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
    CloseHandle(file);
    return bytes;
}

}  // namespace

TEST(HotKeyFileUnderWine, PathIsUnderTheWindowsDirectory) {
    char dir[MAX_PATH];
    GetWindowsDirectoryA(dir, MAX_PATH);
    EXPECT_EQ(std::string(dir) + "\\system\\keydat.dat", HotKeyFilePathWin());
    char path[MAX_PATH];
    ASSERT_TRUE(HotKeyFilePathWin(path));
    EXPECT_EQ(std::string(dir) + "\\system\\keydat.dat", path) << "the buffer form the hook uses";
}

TEST(HotKeyFileUnderWine, ReaderCreatesFileAndCollidesWithAnOpenHolder) {
    const std::string path = HotKeyFilePathWin();
    DeleteFileA(path.c_str());

    HotKeysCluster* cluster = ReadDataHK();
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(sizeof(HotKeysCluster), GlobalSize(cluster));
    EXPECT_EQ(0, cluster->m_hkSpare.m_nCount);
    for (int kind = 1; kind <= 4; ++kind)
        EXPECT_EQ(0, std::memcmp(&cluster->m_hkKind[kind - 1], &DefaultHotKeys(kind), 12)) << kind;
    GlobalFree(cluster);
    EXPECT_EQ(248u, FileBytes(path).size());

    // Another process's (or routine's) open of the file makes the reader give empty records.
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    cluster = ReadDataHK();
    ASSERT_NE(cluster, nullptr);
    for (int kind = 1; kind <= 4; ++kind) EXPECT_EQ(0, cluster->m_hkKind[kind - 1].m_nCount);
    GlobalFree(cluster);

    // The owner is only handed to the (recording) message sink; any window will do.
    HWND owner = GetDesktopWindow();
    MessageSink previous = SetMessageSink(RecordBox);
    g_boxes.clear();
    g_requests.clear();
    LoadHotKeyFile(owner);
    SetMessageSink(previous);
    CloseHandle(holder);
    ASSERT_EQ(2u, g_boxes.size());
    EXPECT_EQ("Open File For Write Failed", g_boxes[0]);
    EXPECT_EQ("Open File For Read Failed", g_boxes[1]);
    for (const MessageRequest& box : g_requests) {
        SCOPED_TRACE(box.text);
        EXPECT_EQ(MessageOwner::MainWindow, box.owner);
        EXPECT_EQ(static_cast<void*>(owner), box.ownerWindow);
        EXPECT_EQ("", box.caption);
        EXPECT_EQ(static_cast<unsigned>(MB_OK), box.type);
    }
}

TEST(HotKeyFileUnderWine, StartUpLoadFillsAnEmptyFile) {
    const std::string path = HotKeyFilePathWin();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ASSERT_EQ(0u, FileBytes(path).size());

    MessageSink previous = SetMessageSink(RecordBox);
    g_boxes.clear();
    LoadHotKeyFile(nullptr);
    SetMessageSink(previous);
    EXPECT_TRUE(g_boxes.empty());
    std::vector<unsigned char> bytes = FileBytes(path);
    ASSERT_EQ(248u, bytes.size());
    EXPECT_EQ(0, std::memcmp(bytes.data() + 36, &DefaultHotKeys(HK_EDIT), 12));
    EXPECT_STREQ("CTRL+SHIFT+F11", reinterpret_cast<const char*>(bytes.data() + 98));
}
