#include "hotkeys/HotKeys.h"

#include "base/ExclusiveFile.h"
#include "base/Messages.h"
#include "base/wintypes.h"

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

std::string HotKeyFilePath(const std::string& windowsDir) {
#ifdef _WIN32
    return windowsDir + "\\system\\keydat.dat";
#else
    return windowsDir + "/system/keydat.dat";
#endif
}

bool WriteDefaultHotKeys(ExclusiveFile& file) {
    unsigned char bytes[kHotKeyFileSize] = {};
    std::memcpy(bytes + kHotKeyRecordsOffset, kDefaults, sizeof kDefaults);
    for (int kind = 1; kind <= kHotKeyKinds; ++kind)
        std::strncpy(reinterpret_cast<char*>(bytes) + HotKeyTextOffset(kind), kDefaultTexts[kind - 1],
                     kHotKeyTextSize - 1);
    return file.Seek(0) && file.Write(bytes, sizeof bytes);
}

void ReadHotKeyRecords(const std::string& path, HotKeys kinds[kHotKeyKinds]) {
    ClearRecords(kinds);
    ExclusiveFile file;
    if (file.Open(path, ExclusiveFile::Mode::Read)) {
        ReadRecords(file, kinds);
        return;
    }
    if (!file.Open(path, ExclusiveFile::Mode::ReadWriteCreate)) return;
    // Only a file that is really empty is filled: one that exists with contents was merely
    // busy a moment ago, and the next keyboard event reads it again.
    if (file.Length() == 0 && WriteDefaultHotKeys(file)) {
        for (int i = 0; i < kHotKeyKinds; ++i) kinds[i] = kDefaults[i];
    }
}

void LoadHotKeyRecords(const std::string& path, HotKeys kinds[kHotKeyKinds], void* ownerWindow) {
    ClearRecords(kinds);
    {
        ExclusiveFile file;
        if (!file.Open(path, ExclusiveFile::Mode::ReadWriteCreate)) {
            ShowMessage(MessageOwner::MainWindow, "Open File For Write Failed", "", MB_OK, ownerWindow);
        } else if (file.Length() == 0 && WriteDefaultHotKeys(file)) {
            for (int i = 0; i < kHotKeyKinds; ++i) kinds[i] = kDefaults[i];
        }
    }
    ExclusiveFile file;
    if (!file.Open(path, ExclusiveFile::Mode::Read)) {
        ShowMessage(MessageOwner::MainWindow, "Open File For Read Failed", "", MB_OK, ownerWindow);
        return;
    }
    ReadRecords(file, kinds);
}

bool ReadHotKeyTexts(const std::string& path, std::string texts[kHotKeyKinds]) {
    ExclusiveFile file;
    if (!file.Open(path, ExclusiveFile::Mode::Read)) return false;
    char bytes[kHotKeyKinds * kHotKeyTextSize] = {};
    if (!file.Seek(kHotKeyTextsOffset)) return false;
    file.Read(bytes, sizeof bytes);
    for (int i = 0; i < kHotKeyKinds; ++i) {
        const char* field = bytes + i * kHotKeyTextSize;
        const void* end = std::memchr(field, 0, kHotKeyTextSize);
        size_t length = end ? static_cast<const char*>(end) - field : kHotKeyTextSize;
        texts[i].assign(field, length);
    }
    return true;
}

bool WriteHotKeyKind(const std::string& path, int kind, const HotKeys& keys, const std::string& text) {
    if (kind < 1 || kind > kHotKeyKinds) return false;
    ExclusiveFile file;
    if (!file.Open(path, ExclusiveFile::Mode::ReadWriteExisting)) return false;
    char field[kHotKeyTextSize] = {};
    std::memcpy(field, text.data(), text.size() < kHotKeyTextSize - 1 ? text.size() : kHotKeyTextSize - 1);
    return file.Seek(HotKeyRecordOffset(kind)) && file.Write(&keys, sizeof keys) &&
           file.Seek(HotKeyTextOffset(kind)) && file.Write(field, sizeof field);
}
