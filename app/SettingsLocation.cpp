/*
 * Picks the settings store from the program's path: an INI file that exists in the program's own
 * folder wins. Otherwise, and also when the path is empty or names no folder, the result is the
 * registry key.
 */
#include "app/SettingsLocation.h"

const wchar_t kSettingsRegistryKey[] = L"Software\\Tessary";
const wchar_t kSettingsIniName[] = L"Tessary.ini";

SettingsLocation ChooseSettingsLocation(const std::wstring& programPath,
                                        const std::function<bool(const std::wstring&)>& fileExists) {
    SettingsLocation location;
    const std::size_t slash = programPath.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        const std::wstring ini = programPath.substr(0, slash + 1) + kSettingsIniName;
        if (fileExists && fileExists(ini)) {
            location.store = SettingsStore::IniFile;
            location.iniPath = ini;
            return location;
        }
    }
    location.registryKey = kSettingsRegistryKey;
    return location;
}
