// Where the program keeps its settings: in Tessary.ini beside the program when that file is
// there (a portable copy, which then leaves no trace in the registry and shares nothing with
// an installed copy), else in the registry under the current user's Software\Tessary key.
// The one place this rule is written; the stored values themselves come with the options.
// Portable: the Windows side only supplies the program's path and asks whether a file exists.
#pragma once

#include <functional>
#include <string>

enum class SettingsStore { Registry, IniFile };

struct SettingsLocation {
    SettingsStore store = SettingsStore::Registry;
    std::wstring iniPath;      // IniFile: the file
    std::wstring registryKey;  // Registry: the key under HKEY_CURRENT_USER
};

// The registry key of an installed copy, under HKEY_CURRENT_USER.
extern const wchar_t kSettingsRegistryKey[];
// The file that makes a copy portable, beside the program.
extern const wchar_t kSettingsIniName[];

// programPath: the program's full path (folders separated by '\' or '/'); fileExists answers
// whether a file of that path exists.
SettingsLocation ChooseSettingsLocation(const std::wstring& programPath,
                                        const std::function<bool(const std::wstring&)>& fileExists);

// This program's own copy (Windows only): its path from the loader, the file asked for there.
SettingsLocation SettingsLocationOfThisProgram();
