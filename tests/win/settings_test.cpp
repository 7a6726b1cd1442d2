// The settings store under HKCU\Software\Tessary: defaults when nothing is stored, a value that
// is missing, of another type or out of range keeps its default, and what is saved is read back.
#include "app/SettingsStore.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kValue = "CaptureScreenArea";

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { Forget(); }
    void TearDown() override { Forget(); }
    static void Forget() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueA(key, kValue);
            RegCloseKey(key);
        }
    }
    static void Store(DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                                 &key, nullptr));
        RegSetValueExA(key, kValue, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
};

TEST_F(SettingsStore, NothingStoredGivesTheDefaults) {
    EXPECT_FALSE(LoadSettings().bScreenIsPointerMonitor) << "the whole desktop";
}

TEST_F(SettingsStore, EachStoredValueIsChecked) {
    struct Case {
        const char* what;
        DWORD type;
        DWORD number;
        const char* text;
        bool pointer;
    } cases[] = {
        {"1: the pointer's monitor", REG_DWORD, 1, nullptr, true},
        {"0: the whole desktop", REG_DWORD, 0, nullptr, false},
        {"out of range", REG_DWORD, 2, nullptr, false},
        {"far out of range", REG_DWORD, 0xFFFFFFFF, nullptr, false},
        {"a string", REG_SZ, 0, "1", false},
        {"a binary of four bytes", REG_BINARY, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text)
            Store(c.type, c.text, static_cast<DWORD>(std::string(c.text).size() + 1));
        else
            Store(c.type, &c.number, sizeof c.number);
        EXPECT_EQ(c.pointer, LoadSettings().bScreenIsPointerMonitor);
    }
}

TEST_F(SettingsStore, WhatIsSavedIsReadBack) {
    Settings settings;
    settings.bScreenIsPointerMonitor = true;
    ASSERT_TRUE(SaveSettings(settings));
    EXPECT_TRUE(LoadSettings().bScreenIsPointerMonitor);
    settings.bScreenIsPointerMonitor = false;
    ASSERT_TRUE(SaveSettings(settings));
    EXPECT_FALSE(LoadSettings().bScreenIsPointerMonitor);
}

}  // namespace
