// The running copy's settings location: Tessary.ini beside the program makes it portable; the
// rule itself is host-tested, this is its Windows side (the program's path, the file asked for).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/SettingsLocation.h"

namespace {

std::wstring ProgramFolderW() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

TEST(SettingsLocationWin, IniBesideThisProgramElseTheCurrentUsersKey) {
    const std::wstring ini = ProgramFolderW() + L"Tessary.ini";
    DeleteFileW(ini.c_str());
    SettingsLocation at = SettingsLocationOfThisProgram();
    EXPECT_EQ(SettingsStore::Registry, at.store);
    EXPECT_EQ(L"Software\\Tessary", at.registryKey);

    HANDLE file = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    at = SettingsLocationOfThisProgram();
    DeleteFileW(ini.c_str());
    EXPECT_EQ(SettingsStore::IniFile, at.store);
    EXPECT_EQ(ini, at.iniPath);

    // A folder of that name is no settings file.
    ASSERT_TRUE(CreateDirectoryW(ini.c_str(), nullptr));
    at = SettingsLocationOfThisProgram();
    RemoveDirectoryW(ini.c_str());
    EXPECT_EQ(SettingsStore::Registry, at.store);
}

}  // namespace
