#include "hotkeys/KeyEntry.h"

#include "base/ExclusiveFile.h"

#include <cstring>

namespace {

const char* const kFunctionKeys[12] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
const char* const kPadDigits[10] = {"PAD 0", "PAD 1", "PAD 2", "PAD 3", "PAD 4",
                                    "PAD 5", "PAD 6", "PAD 7", "PAD 8", "PAD 9"};
// One-character names of the digits 2 to 9 and the letters, each with its terminator.
const char kSingles[] = "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0" "9\0"
                        "A\0B\0C\0D\0E\0F\0G\0H\0I\0J\0K\0L\0M\0N\0O\0P\0Q\0R\0S\0T\0U\0V\0W\0X\0Y\0Z";

constexpr uint16_t kAlt = 0x12;
constexpr uint16_t kEnter = 0x0D;

}  // namespace

const char* KeyCodeName(uint16_t code) {
    if (code >= 0x32 && code <= 0x39) return kSingles + 2 * (code - 0x32);
    if (code >= 0x41 && code <= 0x5A) return kSingles + 2 * (8 + code - 0x41);
    if (code >= 0x60 && code <= 0x69) return kPadDigits[code - 0x60];
    if (code >= 0x70 && code <= 0x7B) return kFunctionKeys[code - 0x70];
    switch (code) {
    case 0x08: return "BKSP";
    case 0x09: return "TAB";
    case 0x0D: return "ENTER";
    case 0x10: return "SHIFT";
    case 0x11: return "CTRL";
    case 0x1B: return "ESC";
    case 0x20: return "SPACE";
    case 0x21: return "PGUP";
    case 0x22: return "PGDOWN";
    case 0x23: return "END";
    case 0x24: return "HOME";
    case 0x25: return "LEFTARROW";
    case 0x26: return "UPARROW";
    case 0x27: return "RIGHTARROW";
    case 0x28: return "DOWN";
    case 0x2D: return "INSERT";
    case 0x2E: return "DELETE";
    case 0x30: return "0+";
    case 0x31: return "1+";
    case 0x5B: return "LWIN";
    case 0x5C: return "RWIN";
    case 0x6A: return "MULTIPLY";
    case 0x6B: return "ADD";
    case 0x6C: return "SEPARATOR";
    case 0x6D: return "SUBTRACT";
    case 0x6E: return "DECIMAL";
    case 0x6F: return "DIVIDE";
    case 0x90: return "NUMLOCK";
    case 0x91: return "SCROLL";
    default: return "";
    }
}

CKeyEntry::CKeyEntry() { std::memset(m_szKeys, 0, sizeof m_szKeys); }

bool CKeyEntry::TakesEvent(uint16_t code, bool release, bool boxOpen, bool intoDialog) {
    // Virtual-key codes are below 256; the hook's 16 bits may hold more, which no box keeps.
    const bool tracked = code < 256;
    uint32_t& word = m_heldForBox[tracked ? code / 32 : 0];
    const uint32_t bit = tracked ? 1u << (code % 32) : 0;
    if (word & bit) {
        if (release) word &= ~bit;
        return false;
    }
    if (boxOpen) {
        if (!release) word |= bit;
        return false;
    }
    if (code == kEnter) m_bEnterInDialog = !release && intoDialog;
    return true;
}

bool CKeyEntry::OnKeyDown(uint16_t code) {
    const char* name = KeyCodeName(code);
    if (m_nKeys == 3) {
        // The fourth event after three keys: a new entry, shown only once a key is accepted.
        m_bNewEntry = true;
        m_nKeys = 0;
        m_wPending[0] = m_wPending[1] = m_wPending[2] = 0;
        return false;
    }
    m_wPending[m_nKeys] = code;
    m_bDistinct = (m_wPending[0] != m_wPending[1] && m_wPending[0] != m_wPending[2] &&
                   m_wPending[1] != m_wPending[2]) ||
                  m_bNewEntry;
    bool accepted = m_bDistinct && m_bAcceptKey && code != kAlt;
    if (accepted) {
        AppendKeyName(name);
        m_hkEntry.m_wKey[m_nKeys] = code;
        ++m_nKeys;
        m_bNewEntry = false;
        // The count follows the label, which changes only here: a refused key in a new entry
        // (whose count is still 0) must not leave three names shown under a count of 0.
        m_nKeysShown = m_nKeys;
    }
    return accepted;
}

void CKeyEntry::AppendKeyName(const char* name) {
    if (m_nKeys == 0) {
        // The bytes after the terminator are written to the file too: keep them clean.
        std::memset(m_szKeys, 0, sizeof m_szKeys);
    } else {
        std::strncat(m_szKeys, "+", sizeof m_szKeys - 1 - std::strlen(m_szKeys));
    }
    std::strncat(m_szKeys, name, sizeof m_szKeys - 1 - std::strlen(m_szKeys));
}

HotKeys CKeyEntry::Record() const {
    HotKeys record = m_hkEntry;
    record.m_nCount = m_nKeysShown;
    return record;
}

KeyEntryCheck CheckKeyEntry(const std::string& label, int kind, const std::string texts[kHotKeyKinds]) {
    if (label.empty()) return KeyEntryCheck::NoKeys;
    for (int other = HK_SCREEN; other <= HK_EDIT; ++other) {
        if (other != kind && label == texts[other - 1]) return KeyEntryCheck::AlreadyAssigned;
    }
    return KeyEntryCheck::Ok;
}

KeyEntryWrite WriteKeyEntry(const char* path, int kind, const HotKeys& record, const char text[kHotKeyTextSize],
                            HandOverKeys handOver, void* context) {
    if (kind < HK_SCREEN || kind > HK_EDIT) return KeyEntryWrite::OpenFailed;
    ExclusiveFile file;
    if (!file.Open(path, ExclusiveFile::Mode::ReadWriteExisting)) return KeyEntryWrite::OpenFailed;
    if (!file.Seek(HotKeyRecordOffset(kind)) || !file.Write(&record, sizeof record)) return KeyEntryWrite::WriteFailed;
    if (handOver) handOver(record, kind, context);
    if (!file.Seek(HotKeyTextOffset(kind)) || !file.Write(text, kHotKeyTextSize)) return KeyEntryWrite::WriteFailed;
    return KeyEntryWrite::Saved;
}
