#include "app/Settings.h"

#include "image/SaveFormats.h"

#include <initializer_list>
#include <vector>

namespace {

bool OneOf(int value, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (a == value) return true;
    return false;
}

bool DepthAllowed(int v) { return OneOf(v, {4, 8, 16, 24}); }
bool DelayAllowed(int v) { return OneOf(v, {0, 3, 5, 10}); }
bool FlagAllowed(int v) { return v == 0 || v == 1; }
// A stored type means what it meant when it was stored: the number of a row of the formats table.
bool SaveTypeAllowed(int v) { return FindSaveFormat(v) != nullptr; }

// A number setting: its stored name, where it lives, and which values are sound.
struct NumberEntry {
    const wchar_t* name;
    int Settings::*intField;    // set for a number setting
    bool Settings::*boolField;  // set for an on/off setting
    bool (*allowed)(int);
};

const NumberEntry kNumbers[] = {
    // 0 the whole desktop, 1 the pointer's monitor.
    {L"CaptureScreenArea", nullptr, &Settings::bScreenIsPointerMonitor, FlagAllowed},
    {L"ColorDepth", &Settings::colorDepth, nullptr, DepthAllowed},
    {L"Delay", &Settings::delaySeconds, nullptr, DelayAllowed},
    {L"IncludePointer", nullptr, &Settings::includePointer, FlagAllowed},
    {L"SaveType", &Settings::saveType, nullptr, SaveTypeAllowed},
};

struct FolderEntry {
    const wchar_t* name;
    std::wstring Settings::*field;
};

const FolderEntry kFolders[] = {
    {L"SaveFolder", &Settings::saveFolder},
    {L"OpenFolder", &Settings::openFolder},
};

// A folder worth offering again: a text of sound length without control characters, and a
// whole path. A relative one would be taken from the current folder, which is anything (the
// system folder for a start at sign-in).
bool FolderAllowed(const std::wstring& folder) {
    if (folder.empty() || folder.size() > kMaxStoredFolder || !IsAbsoluteFolder(folder)) return false;
    for (wchar_t c : folder)
        if (c < 32) return false;
    return true;
}

}  // namespace

Settings SettingsFromStore(const std::function<StoredValue(const wchar_t* name)>& read) {
    Settings settings;
    for (const NumberEntry& entry : kNumbers) {
        const StoredValue value = read(entry.name);
        if (value.kind != StoredValue::Number || value.number > 0x7FFFFFFFul) continue;
        const int n = static_cast<int>(value.number);
        if (!entry.allowed(n)) continue;
        if (entry.intField) settings.*entry.intField = n;
        else settings.*entry.boolField = n != 0;
    }
    for (const FolderEntry& entry : kFolders) {
        const StoredValue value = read(entry.name);
        if (value.kind == StoredValue::Text && FolderAllowed(value.text)) settings.*entry.field = value.text;
    }
    return settings;
}

void ForEachStoredValue(const Settings& settings,
                        const std::function<void(const wchar_t* name, const StoredValue& value)>& write) {
    for (const NumberEntry& entry : kNumbers) {
        const int n = entry.intField ? settings.*entry.intField : (settings.*entry.boolField ? 1 : 0);
        write(entry.name, StoredValue::OfNumber(static_cast<unsigned long>(n)));
    }
    for (const FolderEntry& entry : kFolders) write(entry.name, StoredValue::OfText(settings.*entry.field));
}

bool SameStoredValues(const Settings& a, const Settings& b) {
    std::vector<StoredValue> values;
    ForEachStoredValue(a, [&](const wchar_t*, const StoredValue& v) { values.push_back(v); });
    std::size_t i = 0;
    bool same = true;
    ForEachStoredValue(b, [&](const wchar_t*, const StoredValue& v) {
        const StoredValue& w = values[i++];
        if (v.kind != w.kind || v.number != w.number || v.text != w.text) same = false;
    });
    return same;
}

StoredValue NumberFromText(const std::wstring& text) {
    if (text.empty() || text.size() > 9) {
        StoredValue v;
        v.kind = text.empty() ? StoredValue::Missing : StoredValue::Other;
        return v;
    }
    unsigned long n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            StoredValue v;
            v.kind = StoredValue::Other;
            return v;
        }
        n = n * 10 + static_cast<unsigned long>(c - L'0');
    }
    return StoredValue::OfNumber(n);
}

bool IsAbsoluteFolder(const std::wstring& folder) {
    if (folder.size() < 3) return false;
    auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const wchar_t drive = static_cast<wchar_t>(folder[0] | 0x20);  // lower case
    if (drive >= L'a' && drive <= L'z' && folder[1] == L':' && slash(folder[2])) return true;  // C:\...
    // \\server\share\..., and the \\?\ forms: a name after the two slashes.
    return slash(folder[0]) && slash(folder[1]) && !slash(folder[2]);
}

std::wstring FolderOfPath(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::wstring();
    // "C:\name": the root keeps its backslash, "C:" alone would mean the drive's current folder.
    if (slash == 2 && path[1] == L':') return path.substr(0, 3);
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}
