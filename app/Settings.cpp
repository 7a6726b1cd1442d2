#include "app/Settings.h"

#include "base/wintypes.h"

const char* const kSettingsKey = "Software\\Tessary";

namespace {
const char* const kScreenArea = "CaptureScreenArea";  // 0 the whole desktop, 1 the pointer's monitor

// A DWORD value, or false when it is missing or of another type or size.
bool ReadDword(HKEY key, const char* name, DWORD* value) {
    DWORD type = 0, size = sizeof *value;
    return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof *value;
}
}  // namespace

Settings LoadSettings() {
    Settings settings;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return settings;
    DWORD area = 0;
    if (ReadDword(key, kScreenArea, &area) && area <= 1) settings.bScreenIsPointerMonitor = area == 1;
    RegCloseKey(key);
    return settings;
}

bool SaveSettings(const Settings& settings) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD area = settings.bScreenIsPointerMonitor ? 1 : 0;
    const bool ok = RegSetValueExA(key, kScreenArea, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&area), sizeof area) ==
                    ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}
