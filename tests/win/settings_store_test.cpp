// The settings store on the platform: the registry through the W calls (a folder named outside
// the code page comes back whole), the portable copy's INI file, and a damaged key read as the
// defaults of what it damages.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/SettingsStore.h"

namespace {

const wchar_t kTestKey[] = L"Software\\Tessary";

SettingsLocation RegistryLocation() {
    SettingsLocation at;
    at.store = SettingsStore::Registry;
    at.registryKey = kTestKey;
    return at;
}

Settings Chosen() {
    Settings s;
    s.colorDepth = 4;
    s.delaySeconds = 10;
    s.includePointer = true;
    s.saveFolder = L"C:\\\u0424\u043e\u0442\u043e \u65e5\u672c";  // Cyrillic and Japanese
    s.saveType = 3;
    s.openFolder = L"C:\\users";
    return s;
}

void ExpectSame(const Settings& a, const Settings& b) {
    EXPECT_EQ(a.colorDepth, b.colorDepth);
    EXPECT_EQ(a.delaySeconds, b.delaySeconds);
    EXPECT_EQ(a.includePointer, b.includePointer);
    EXPECT_TRUE(a.saveFolder == b.saveFolder);
    EXPECT_EQ(a.saveType, b.saveType);
    EXPECT_TRUE(a.openFolder == b.openFolder);
}

TEST(SettingsStoreWin, RegistryKeepsEveryValueAndWideFolders) {
    ExpectSame(Settings(), ReadSettingsAt(RegistryLocation()));  // no key: the start values
    ASSERT_TRUE(WriteSettingsAt(RegistryLocation(), Chosen()));
    ExpectSame(Chosen(), ReadSettingsAt(RegistryLocation()));

    // Stored as the platform's own kinds: a number and a wide text.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_QUERY_VALUE, &key));
    DWORD depth = 0, size = sizeof depth, type = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"ColorDepth", nullptr, &type, reinterpret_cast<BYTE*>(&depth), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(4u, depth);
    wchar_t folder[256] = L"";
    size = sizeof folder;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"SaveFolder", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    RegCloseKey(key);
    EXPECT_TRUE(Chosen().saveFolder == folder);
}

TEST(SettingsStoreWin, DamagedKeyGivesTheDefaultsOfWhatItDamages) {
    ASSERT_TRUE(WriteSettingsAt(RegistryLocation(), Chosen()));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_SET_VALUE, &key));
    const wchar_t text[] = L"24";
    RegSetValueExW(key, L"ColorDepth", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);  // a text
    const BYTE shortNumber[2] = {5, 0};
    RegSetValueExW(key, L"Delay", 0, REG_DWORD, shortNumber, sizeof shortNumber);  // a DWORD of two bytes
    const DWORD bad = 77;
    RegSetValueExW(key, L"SaveType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&bad), sizeof bad);
    const BYTE binary[3] = {1, 2, 3};
    RegSetValueExW(key, L"SaveFolder", 0, REG_BINARY, binary, sizeof binary);
    // A text with no terminator is read as far as it goes.
    const wchar_t unterminated[] = {L'C', L':', L'\\', L'o'};
    RegSetValueExW(key, L"OpenFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated), sizeof unterminated);
    RegCloseKey(key);

    const Settings s = ReadSettingsAt(RegistryLocation());
    EXPECT_EQ(24, s.colorDepth);
    EXPECT_EQ(0, s.delaySeconds);
    EXPECT_TRUE(s.includePointer);  // undamaged: kept
    EXPECT_EQ(1, s.saveType);
    EXPECT_TRUE(s.saveFolder.empty());
    EXPECT_TRUE(s.openFolder == L"C:\\o");
}

TEST(SettingsStoreWin, PortableCopysIniFileAndAnUnwritableOne) {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    SettingsLocation at;
    at.store = SettingsStore::IniFile;
    at.iniPath = std::wstring(temp) + L"tessary_settings_test.ini";
    DeleteFileW(at.iniPath.c_str());

    ExpectSame(Settings(), ReadSettingsAt(at));
    ASSERT_TRUE(WriteSettingsAt(at, Chosen()));
    ExpectSame(Chosen(), ReadSettingsAt(at));
    // Nothing of a portable copy goes to the registry.
    HKEY key = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, KEY_QUERY_VALUE, &key));

    // A damaged line: that value's default.
    WritePrivateProfileStringW(L"Settings", L"ColorDepth", L"eight", at.iniPath.c_str());
    EXPECT_EQ(24, ReadSettingsAt(at).colorDepth);
    EXPECT_EQ(10, ReadSettingsAt(at).delaySeconds);

    DeleteFileW(at.iniPath.c_str());

    // A file that cannot be written (its folder is gone: the copy's medium was removed) says so.
    at.iniPath = std::wstring(temp) + L"tessary no such folder\\Tessary.ini";
    EXPECT_FALSE(WriteSettingsAt(at, Chosen()));
    ExpectSame(Settings(), ReadSettingsAt(at));
}

}  // namespace
