// The program's settings, remembered between runs under HKCU\Software\Tessary: one plain
// struct with its defaults, read once at start (each value checked: one missing, of another
// type or out of range keeps its default) and written when the user changes it.
#pragma once

struct Settings {
    // Capture Screen takes the monitor under the mouse pointer instead of the whole desktop.
    bool bScreenIsPointerMonitor = false;
};

// The registry key, below HKEY_CURRENT_USER.
extern const char* const kSettingsKey;

Settings LoadSettings();
// Writes every value; false when the key cannot be written (the setting then lasts this run).
bool SaveSettings(const Settings& settings);
