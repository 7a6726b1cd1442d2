// The settings the program remembers between runs: one plain struct with its defaults here, and
// the one table (Settings.cpp) that names each stored value and checks it when it is read back.
// They are read once at start and written when the user changes one (SettingsStore.h).
// A value that is missing, of the wrong kind or out of range gives its default, so a damaged
// store never keeps the program from starting. Portable: the Windows side (SettingsStore.h) only
// reads and writes the raw values where the location rule says.
//
// Adding a setting: a field here with its default, and one line in the table of Settings.cpp.
#pragma once

#include <functional>
#include <string>

struct Settings {
    // Capture Screen takes the monitor under the mouse pointer instead of the whole desktop.
    bool bScreenIsPointerMonitor = false;
    // The colour-depth item last chosen: 4, 8, 16 or 24 (16 shows its own check, depth 24).
    int colorDepth = 24;
    // Seconds between a capture command and its picture: 0 (none), 3, 5 or 10.
    int delaySeconds = 0;
    // Draw the mouse pointer into screen, window and area captures.
    bool includePointer = false;
    // The folder and type of the last save through the dialog (type: 1 BMP, 2 JPEG, 3 GIF, 4 PNG);
    // an empty folder means none yet. Folders are whole paths (IsAbsoluteFolder).
    std::wstring saveFolder;
    int saveType = 1;
    // The folder of the last file opened; empty: none yet.
    std::wstring openFolder;
};

// One stored value as the store gives it back: none, a number, or a text.
struct StoredValue {
    enum Kind { Missing, Number, Text, Other } kind = Missing;
    unsigned long number = 0;
    std::wstring text;

    static StoredValue OfNumber(unsigned long n) {
        StoredValue v;
        v.kind = Number;
        v.number = n;
        return v;
    }
    static StoredValue OfText(std::wstring t) {
        StoredValue v;
        v.kind = Text;
        v.text = std::move(t);
        return v;
    }
};

// The longest folder kept: the platform's longest path.
const std::size_t kMaxStoredFolder = 32767;

// The settings from a store: read(name) is each stored value. Every value is checked; a bad one
// gives that field's default and leaves the others as stored.
Settings SettingsFromStore(const std::function<StoredValue(const wchar_t* name)>& read);

// Every value of settings as it is stored, in the table's order.
void ForEachStoredValue(const Settings& settings,
                        const std::function<void(const wchar_t* name, const StoredValue& value)>& write);

// Every stored value of a is the same as b's.
bool SameStoredValues(const Settings& a, const Settings& b);

// A number stored as text (the INI file): decimal digits only, else Other.
StoredValue NumberFromText(const std::wstring& text);

// A folder named in full: a drive's ("C:\..." or "C:/...") or a network share's ("\\server\...",
// "\\?\..."). "C:folder", "\folder" and "folder" depend on the current drive or folder.
bool IsAbsoluteFolder(const std::wstring& folder);

// The folder of a full path: everything before its last '\' or '/' (a drive's root keeps its
// backslash: "C:\a.bmp" gives "C:\"); empty when there is none.
std::wstring FolderOfPath(const std::wstring& path);
