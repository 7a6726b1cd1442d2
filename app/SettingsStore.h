// The remembered settings of this run: read once at start from where the location rule says
// (Tessary.ini beside a portable copy, else HKEY_CURRENT_USER\Software\Tessary), and written
// whenever the user changes one. A store that cannot be written is reported once; the program
// works on with the values of this run.
#pragma once

#include "app/Settings.h"
#include "app/SettingsLocation.h"
#include "base/wintypes.h"

#include <string>

// The settings of this run (the defaults until LoadSettings).
Settings& CurrentSettings();

// Reads the settings of this copy of the program; a missing or damaged store gives defaults.
void LoadSettings();

// Writes the settings of this run; the first failure of the run says so in a box owned by owner.
void StoreSettings(HWND owner);

// The store at one location, for the two calls above and for tests.
Settings ReadSettingsAt(const SettingsLocation& location);
bool WriteSettingsAt(const SettingsLocation& location, const Settings& settings);

// The text of the box that reports a store that cannot be written.
extern const char kSettingsNotStoredText[];

// The one place where the paths of the file dialogs and writers (code-page strings today) meet
// the stored folders (wide).
std::wstring WidePath(const std::string& path);
std::string CodePagePath(const std::wstring& path);
