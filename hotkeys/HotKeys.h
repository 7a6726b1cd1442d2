// The four global hot keys: their records, the file keydat.dat that carries them to every
// process, and its reader. Portable: the file code takes the file's path as a parameter; only
// the path builder and the start-up load in HotKeyFileWin.h know the Windows directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum HotKeyKind {
    HK_SCREEN = 1,
    HK_WINDOW = 2,
    HK_AREA = 3,
    HK_EDIT = 4,
};

constexpr int kHotKeyKinds = 4;

// One combination of up to three virtual-key codes. 12 bytes, the same in memory and in the
// file. A count outside 1 to 3 makes the record empty: it matches nothing.
struct HotKeys {
    uint16_t m_wKey[3];
    uint16_t m_wFiller;
    int32_t m_nCount;

    HotKeys() : m_wKey{0, 0, 0}, m_wFiller(0), m_nCount(0) {}
    HotKeys(uint16_t k1, uint16_t k2, uint16_t k3, int32_t count)
        : m_wKey{k1, k2, k3}, m_wFiller(0), m_nCount(count) {}

    bool IsEmpty() const { return m_nCount < 1 || m_nCount > 3; }
};

static_assert(sizeof(HotKeys) == 12, "HotKeys is 12 bytes in the file");
static_assert(offsetof(HotKeys, m_wKey) == 0, "HotKeys layout");
static_assert(offsetof(HotKeys, m_wFiller) == 6, "HotKeys layout");
static_assert(offsetof(HotKeys, m_nCount) == 8, "HotKeys layout");

// The four combinations as the reader returns them. The leading record is never filled.
struct HotKeysCluster {
    HotKeys m_hkSpare;
    HotKeys m_hkKind[kHotKeyKinds];  // index kind - 1
};

static_assert(sizeof(HotKeysCluster) == 60, "HotKeysCluster layout");
static_assert(offsetof(HotKeysCluster, m_hkKind) == 12, "HotKeysCluster layout");

// Layout of keydat.dat.
constexpr uint32_t kHotKeyRecordsOffset = 0;
constexpr uint32_t kHotKeyRecordsSize = kHotKeyKinds * sizeof(HotKeys);  // 48
constexpr uint32_t kHotKeyTextsOffset = 48;
constexpr uint32_t kHotKeyTextSize = 50;
constexpr uint32_t kHotKeyFileSize = kHotKeyTextsOffset + kHotKeyKinds * kHotKeyTextSize;  // 248

constexpr uint32_t HotKeyRecordOffset(int kind) { return (kind - 1) * sizeof(HotKeys); }
constexpr uint32_t HotKeyTextOffset(int kind) { return kHotKeyTextsOffset + (kind - 1) * kHotKeyTextSize; }

// The button command that a kind's hot key starts (wParam of WM_MYKEYBOARD).
constexpr int kHotKeyCommandIds[kHotKeyKinds] = {1022, 1021, 1046, 1051};

const HotKeys& DefaultHotKeys(int kind);
const char* DefaultHotKeyText(int kind);

// The file's path below a Windows directory: dir + "\system\keydat.dat" (with the host's
// separator when not built for Windows, so that host tests can use a temporary folder).
std::string HotKeyFilePath(const std::string& windowsDir);

// Writes the default records and texts at offset 0 of an open file (the whole 248 bytes).
class ExclusiveFile;
bool WriteDefaultHotKeys(ExclusiveFile& file);

// The reader used inside every hooked process: fills kinds[0..3] from the file's 48 bytes of
// records, creating the file with the defaults when it is missing. Reports nothing; an
// unreadable file gives empty records. A record the file does not hold in full stays empty.
void ReadHotKeyRecords(const std::string& path, HotKeys kinds[kHotKeyKinds]);

// The main program's start-up load: fills a missing or empty file with the defaults and reads
// the four records. Failures show "Open File For Write Failed" / "Open File For Read Failed"
// (empty caption, owned by ownerWindow) and leave the records as they are.
void LoadHotKeyRecords(const std::string& path, HotKeys kinds[kHotKeyKinds], void* ownerWindow);

// The four display texts, in kind order; false when the file cannot be opened. A field with
// no terminator gives its 50 bytes, never more.
bool ReadHotKeyTexts(const std::string& path, std::string texts[kHotKeyKinds]);

// Rewrites one kind's record and display text in an existing file (text cut to 49 characters).
bool WriteHotKeyKind(const std::string& path, int kind, const HotKeys& keys, const std::string& text);
