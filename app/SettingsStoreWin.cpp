// Reading and writing the remembered settings: registry values through the W calls (folders in
// any language), or the [Settings] section of the portable copy's Tessary.ini.
#include "app/SettingsStore.h"

#include "base/Messages.h"
#include "base/Utf8Path.h"

#include <windows.h>

#include <vector>

const char* const kSettingsKey = "Software\\Tessary";

const char kSettingsNotStoredText[] =
    "Tessary could not save its settings.\nThey stay in force until Tessary ends.";

namespace {

const wchar_t kIniSection[] = L"Settings";

Settings s_settings;
bool s_bReportedFailure = false;

// Asks for type and size first, then for the data. A name that cannot be queried stays Missing; a
// value of another type, size or length becomes Other, and SettingsFromStore keeps the default for
// either.
StoredValue ReadRegistryValue(HKEY key, const wchar_t* name) {
    StoredValue value;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return value;
    value.kind = StoredValue::Other;
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD n = 0;
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&n), &size) == ERROR_SUCCESS &&
            type == REG_DWORD)
            value = StoredValue::OfNumber(n);
        return value;
    }
    if (type != REG_SZ || size > (kMaxStoredFolder + 1) * sizeof(wchar_t)) return value;
    // A stored text need not end in a terminator: room for one more, and the length as read.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    // The value may have grown since its size was asked. If it no longer fits, the call fails and
    // the value stays Other.
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
        return value;
    std::size_t length = bytes / sizeof(wchar_t);
    if (length > text.size()) length = text.size();
    while (length > 0 && text[length - 1] == L'\0') --length;
    return StoredValue::OfText(std::wstring(text.data(), length));
}

// An INI file holds only text, so the caller says whether the name stands for a number. The empty
// default makes an absent name and an empty value look alike; both come out as Missing.
StoredValue ReadIniValue(const std::wstring& file, const wchar_t* name, bool bNumber) {
    std::vector<wchar_t> text(kMaxStoredFolder + 2, L'\0');
    const DWORD length = GetPrivateProfileStringW(kIniSection, name, L"", text.data(),
                                                  static_cast<DWORD>(text.size()), file.c_str());
    const std::wstring read(text.data(), length);
    if (bNumber) return NumberFromText(read);
    StoredValue value;
    if (read.empty()) return value;
    if (length >= text.size() - 2) {  // cut by the buffer: longer than any folder
        value.kind = StoredValue::Other;
        return value;
    }
    return StoredValue::OfText(read);
}

// Takes the kind from the table by walking the values of a default Settings, so a new setting
// needs no second list here. An unknown name counts as text.
bool IsNumberName(const wchar_t* name) {
    bool bNumber = false;
    ForEachStoredValue(Settings(), [&](const wchar_t* n, const StoredValue& v) {
        if (lstrcmpW(n, name) == 0) bNumber = v.kind == StoredValue::Number;
    });
    return bNumber;
}

}  // namespace

Settings& CurrentSettings() { return s_settings; }

Settings ReadSettingsAt(const SettingsLocation& location) {
    if (location.store == SettingsStore::IniFile) {
        return SettingsFromStore(
            [&](const wchar_t* name) { return ReadIniValue(location.iniPath, name, IsNumberName(name)); });
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, location.registryKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return Settings();
    Settings settings = SettingsFromStore([&](const wchar_t* name) { return ReadRegistryValue(key, name); });
    RegCloseKey(key);
    return settings;
}

// Once the store is open, a value that fails does not stop the others, but it makes the result
// false.
static bool WriteValuesAt(const SettingsLocation& location, const Settings& settings) {
    bool bWritten = true;
    if (location.store == SettingsStore::IniFile) {
        // An empty or new file is begun as UTF-16, so that folders in any language fit in it; a
        // file the user began in the code page stays so (read back below finds what it loses).
        HANDLE file = CreateFileW(location.iniPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER size{};
        DWORD written = 0;
        const unsigned char bom[2] = {0xFF, 0xFE};
        if (GetFileSizeEx(file, &size) && size.QuadPart == 0) WriteFile(file, bom, sizeof bom, &written, nullptr);
        // Closed before the calls below: it was opened without sharing, and they open the same
        // file by its path.
        CloseHandle(file);
        ForEachStoredValue(settings, [&](const wchar_t* name, const StoredValue& value) {
            std::wstring text = value.text;
            if (value.kind == StoredValue::Number) {
                // Digits are plain ASCII, so each char widens to the same character: 24 becomes
                // "24", which NumberFromText turns back into 24.
                const std::string digits = std::to_string(value.number);
                text.assign(digits.begin(), digits.end());
            }
            if (!WritePrivateProfileStringW(kIniSection, name, text.c_str(), location.iniPath.c_str()))
                bWritten = false;
        });
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, location.iniPath.c_str());  // flush
        return bWritten;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, location.registryKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    ForEachStoredValue(settings, [&](const wchar_t* name, const StoredValue& value) {
        LONG result;
        if (value.kind == StoredValue::Number) {
            const DWORD n = static_cast<DWORD>(value.number);
            result = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
        } else {
            // The size is in bytes and counts the terminator: a folder of 3 characters gives (3 +
            // 1) * 2 = 8, an empty one 2.
            result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                                    static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t)));
        }
        if (result != ERROR_SUCCESS) bWritten = false;
    });
    RegCloseKey(key);
    return bWritten;
}

// Written is what reads back: a store that takes a value and keeps another (a read-only file
// whose writes go nowhere, a folder its encoding cannot hold) has not stored it.
bool WriteSettingsAt(const SettingsLocation& location, const Settings& settings) {
    // A failed write skips the read back. A value that SettingsFromStore rejects comes back as its
    // default, so it differs and gives false too.
    return WriteValuesAt(location, settings) && SameStoredValues(ReadSettingsAt(location), settings);
}

// The location is worked out anew at each load and save, so an INI file that appears or goes
// during a run changes the store used next.
Settings LoadSettings() { return ReadSettingsAt(SettingsLocationOfThisProgram()); }

bool SaveSettings(const Settings& settings) { return WriteSettingsAt(SettingsLocationOfThisProgram(), settings); }

void StoreSettings(HWND owner) {
    // Every call tries to save again; only the box is held back after the first failure.
    if (SaveSettings(s_settings) || s_bReportedFailure) return;
    s_bReportedFailure = true;
    ShowMessage(MessageOwner::MainWindow, kSettingsNotStoredText, "Settings", MB_OK | MB_ICONWARNING, owner);
}

std::wstring WideOfUtf8(const std::string& path) {
    const WideText wide = WidenUtf8(path.data(), static_cast<int>(path.size()));
    // The converted text ends with a terminator, which the wstring must not keep as a character:
    // "abc" comes as 4 and 3 are kept.
    return std::wstring(wide.data(), wide.empty() ? 0 : wide.size() - 1);
}

std::string Utf8OfWide(const std::wstring& path) { return NarrowToUtf8(path.data(), static_cast<int>(path.size())); }
