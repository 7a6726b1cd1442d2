// The settings location of the running copy: the rule of SettingsLocation.cpp on the program's
// own path.
#include "app/SettingsLocation.h"

#include <windows.h>

#include <vector>

SettingsLocation SettingsLocationOfThisProgram() {
    // Paths can be longer than MAX_PATH; grow until the whole one fits.
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) >= path.size() &&
           path.size() < 32768)
        path.resize(path.size() * 2);
    const std::wstring program(path.data(), length < path.size() ? length : 0);
    return ChooseSettingsLocation(program, [](const std::wstring& file) {
        const DWORD attributes = GetFileAttributesW(file.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    });
}
