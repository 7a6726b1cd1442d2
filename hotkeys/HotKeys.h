// The four global hot keys: their records, the file keydat.dat that carries them to every
// process, and its readers and writers. Portable: the file code takes the file's path as a
// parameter; only HotKeyFileWin.h knows the Windows directory.
//
// Keytrap links the record reader and the default writer (HotKeyFile.cpp), which need neither
// string objects nor heap memory; the functions that take or give std::string are the
// program's (HotKeys.cpp).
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

// What follows the Windows directory in the file's path, "\system\keydat.dat" (with the
// host's separator when not built for Windows, so that host tests can use a temporary folder).
#ifdef _WIN32
constexpr char kHotKeyFileTail[] = "\\system\\keydat.dat";
#else
constexpr char kHotKeyFileTail[] = "/system/keydat.dat";
#endif

// The file's path below a Windows directory: windowsDir + kHotKeyFileTail.
std::string HotKeyFilePath(const std::string& windowsDir);

// The same path into a caller's buffer of size bytes. False, with out empty, when the path and
// its terminator do not fit.
bool HotKeyFilePathInto(const char* windowsDir, char* out, size_t size);

// Writes the default records and texts at offset 0 of an open file (the whole 248 bytes).
class ExclusiveFile;
bool WriteDefaultHotKeys(ExclusiveFile& file);

// The reader used inside every hooked process: fills kinds[0..3] from the file's 48 bytes of
// records, creating the file with the defaults when it is missing. Reports nothing; an
// unreadable file gives empty records. A record the file does not hold in full stays empty.
void ReadHotKeyRecords(const char* path, HotKeys kinds[kHotKeyKinds]);
inline void ReadHotKeyRecords(const std::string& path, HotKeys kinds[kHotKeyKinds]) {
    ReadHotKeyRecords(path.c_str(), kinds);
}

// The main program's start-up load, in its two steps; the program reports each failure as it
// happens, before the next step runs.
// Step one empties kinds, opens the file for reading and writing (created when missing, never
// truncated) and fills it with the defaults when its length is 0; kinds then holds the
// defaults. False when the open fails.
bool FillEmptyHotKeyFile(const char* path, HotKeys kinds[kHotKeyKinds]);
// Step two reads the four records into kinds; a record the file does not hold in full keeps
// the value it had. False, with kinds untouched, when the file cannot be opened for reading.
bool LoadHotKeyRecords(const char* path, HotKeys kinds[kHotKeyKinds]);

// The four display texts, in kind order; false when the file cannot be opened. A field with
// no terminator gives its 50 bytes, never more.
bool ReadHotKeyTexts(const std::string& path, std::string texts[kHotKeyKinds]);

// Rewrites one kind's record and display text in an existing file (text cut to 49 characters).
bool WriteHotKeyKind(const std::string& path, int kind, const HotKeys& keys, const std::string& text);
