// The hot-key file as the program uses it besides the records: the path as a string, the
// display texts, and rewriting one kind.
#include "hotkeys/HotKeys.h"

#include "base/ExclusiveFile.h"

#include <cstring>

std::string HotKeyFilePath(const std::string& windowsDir) {
    return windowsDir + kHotKeyFileTail;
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
