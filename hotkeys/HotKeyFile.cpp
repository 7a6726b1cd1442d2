// The hot-key records in and out of keydat.dat. Linked into Keytrap, which runs inside every
// program that gets keyboard input: no string objects, no heap memory, nothing that throws.
#include "hotkeys/HotKeys.h"

#include "base/ExclusiveFile.h"

#include <cstring>

namespace {

const HotKeys kDefaults[kHotKeyKinds] = {
    HotKeys(0x11, 0x10, 0x7B, 3),  // CTRL+SHIFT+F12
    HotKeys(0x11, 0x10, 0x7A, 3),  // CTRL+SHIFT+F11
    HotKeys(0x11, 0x10, 0x78, 3),  // CTRL+SHIFT+F9
    HotKeys(0x11, 0x10, 0x79, 3),  // CTRL+SHIFT+F10
};

const char* const kDefaultTexts[kHotKeyKinds] = {
    "CTRL+SHIFT+F12", "CTRL+SHIFT+F11", "CTRL+SHIFT+F9", "CTRL+SHIFT+F10"};

void ClearRecords(HotKeys kinds[kHotKeyKinds]) {
    for (int i = 0; i < kHotKeyKinds; ++i) kinds[i] = HotKeys();
}

void SetDefaults(HotKeys kinds[kHotKeyKinds]) {
    for (int i = 0; i < kHotKeyKinds; ++i) kinds[i] = kDefaults[i];
}

// Reads the records from an open file; a record not held in full stays as it was.
void ReadRecords(ExclusiveFile& file, HotKeys kinds[kHotKeyKinds]) {
    unsigned char bytes[kHotKeyRecordsSize];
    if (!file.Seek(kHotKeyRecordsOffset)) return;
    size_t got = file.Read(bytes, sizeof bytes);
    for (int i = 0; i < kHotKeyKinds; ++i) {
        if (got >= (i + 1) * sizeof(HotKeys)) std::memcpy(&kinds[i], bytes + i * sizeof(HotKeys), sizeof(HotKeys));
    }
}

}  // namespace

const HotKeys& DefaultHotKeys(int kind) { return kDefaults[kind - 1]; }

const char* DefaultHotKeyText(int kind) { return kDefaultTexts[kind - 1]; }

bool HotKeyFilePathInto(const char* windowsDir, char* out, size_t size) {
    if (size == 0) return false;
    const size_t dirLength = std::strlen(windowsDir);
    if (dirLength + sizeof kHotKeyFileTail > size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, windowsDir, dirLength);
    std::memcpy(out + dirLength, kHotKeyFileTail, sizeof kHotKeyFileTail);
    return true;
}

bool WriteDefaultHotKeys(ExclusiveFile& file) {
    unsigned char bytes[kHotKeyFileSize] = {};
    std::memcpy(bytes + kHotKeyRecordsOffset, kDefaults, sizeof kDefaults);
    for (int kind = 1; kind <= kHotKeyKinds; ++kind)
        std::strncpy(reinterpret_cast<char*>(bytes) + HotKeyTextOffset(kind), kDefaultTexts[kind - 1],
                     kHotKeyTextSize - 1);
    return file.Seek(0) && file.Write(bytes, sizeof bytes);
}

void ReadHotKeyRecords(const char* path, HotKeys kinds[kHotKeyKinds]) {
    ClearRecords(kinds);
    ExclusiveFile file;
    if (file.Open(path, ExclusiveFile::Mode::Read)) {
        ReadRecords(file, kinds);
        return;
    }
    if (!file.Open(path, ExclusiveFile::Mode::ReadWriteCreate)) return;
    // Only a file that is really empty is filled: one that exists with contents was merely
    // busy a moment ago, and the next keyboard event reads it again.
    if (file.Length() == 0 && WriteDefaultHotKeys(file)) SetDefaults(kinds);
}

bool FillEmptyHotKeyFile(const char* path, HotKeys kinds[kHotKeyKinds]) {
    ClearRecords(kinds);
    ExclusiveFile file;
    if (!file.Open(path, ExclusiveFile::Mode::ReadWriteCreate)) return false;
    if (file.Length() == 0 && WriteDefaultHotKeys(file)) SetDefaults(kinds);
    return true;
}

bool LoadHotKeyRecords(const char* path, HotKeys kinds[kHotKeyKinds]) {
    ExclusiveFile file;
    if (!file.Open(path, ExclusiveFile::Mode::Read)) return false;
    ReadRecords(file, kinds);
    return true;
}
