// The remembered settings of this run: read once at start from where the location rule says
// (Tessary.ini beside a portable copy, else HKEY_CURRENT_USER\Software\Tessary), and written
// whenever the user changes one. A store that cannot be written is reported once; the program
// works on with the values of this run.
#pragma once

#include "app/Settings.h"
#include "app/SettingsLocation.h"
#include "base/wintypes.h"

#include <string>

// The settings of this run: the defaults until the main window, at its start, sets them from
// LoadSettings; each option's command changes its field and calls StoreSettings.
Settings& CurrentSettings();

// The settings of this copy of the program, from its store; a missing or damaged store gives
// defaults.
Settings LoadSettings();
// Writes every value to this copy's store; false when it cannot (the values then last this run).
bool SaveSettings(const Settings& settings);

// Writes the settings of this run; the first failure of the run says so in a box owned by owner.
void StoreSettings(HWND owner);

// The registry key of an installed copy, below HKEY_CURRENT_USER (kSettingsRegistryKey's text).
extern const char* const kSettingsKey;

// The store at one location, for the two calls above and for tests.
Settings ReadSettingsAt(const SettingsLocation& location);
bool WriteSettingsAt(const SettingsLocation& location, const Settings& settings);

// The text of the box that reports a store that cannot be written.
extern const char kSettingsNotStoredText[];

// The one place where the paths of the file dialogs and writers (UTF-8) meet the stored folders
// (wide). Text that is not sound UTF-8 or UTF-16 has U+FFFD (or its UTF-8) for each bad part.
std::wstring WideOfUtf8(const std::string& path);
std::string Utf8OfWide(const std::wstring& path);
