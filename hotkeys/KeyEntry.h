// What the key-capture dialogs do with the keys that Keytrap hands them, apart from the window
// system: the names shown for virtual-key codes, the rules that turn a stream of WM_KEYDOWN
// messages into a combination of up to three keys, OK's checks, and OK's writes to keydat.dat.
// Portable: the dialogs (app/KeyDialogs.cpp) feed it messages and show what it says.
#pragma once

#include "hotkeys/HotKeys.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The name shown for a virtual-key code; "" for the codes without one (ALT among them). The
// digits 0 and 1 are named "0+" and "1+".
const char* KeyCodeName(uint16_t code);

// The entry of one key-capture dialog. Keytrap sends the dialog WM_KEYDOWN for every keyboard
// event, presses and releases alike, and the dialog answers each one with a WM_KEYUP to
// itself, so that only every other event can add a key; a key equal to one already pending is
// refused, which keeps a held key (auto-repeat, its release) from counting twice.
class CKeyEntry {
public:
    static constexpr size_t kTextSize = kHotKeyTextSize;  // the label's buffer, as in the file

    CKeyEntry();

    // Whether an event that the hook reports belongs to the entry; only then do OnKeyDown and
    // the dialog's own WM_KEYUP follow. release: the keystroke's transition bit. boxOpen: a
    // message box of the dialog is up, so the dialog is not waiting for a key. intoDialog: the
    // key was typed into the key dialog itself.
    // What is typed into a box is the box's, and so is the rest of that keystroke, its repeats
    // and its release, which come after the box has gone: Enter or Escape that answered it adds
    // nothing. Anything typed while the dialog waits is a key, ENTER and ESC included.
    bool TakesEvent(uint16_t code, bool release, bool boxOpen, bool intoDialog);
    // True while an Enter typed into the dialog itself is held: it is a key of the entry, so
    // the OK command that the dialog manager makes of it must not save.
    bool EnterHeldInDialog() const { return m_bEnterInDialog; }

    // A WM_KEYDOWN for code. True when the key was accepted: the label must show Text() now.
    // After the third accepted key the next call starts a new entry and leaves the label and
    // the keys as they are, until a key is accepted again.
    bool OnKeyDown(uint16_t code);
    // A WM_KEYUP, from any source.
    void OnKeyUp() { m_bAcceptKey = !m_bAcceptKey; }

    // The key names joined by "+": what the label shows and OK writes (the whole buffer).
    const char* Text() const { return m_szKeys; }
    // The combination that OK saves: the accepted keys with the count the label shows.
    HotKeys Record() const;

    bool AcceptsNextKey() const { return m_bAcceptKey; }
    int KeysShown() const { return m_nKeysShown; }

private:
    void AppendKeyName(const char* name);

    bool m_bAcceptKey = true;  // the next WM_KEYDOWN may be accepted
    bool m_bDistinct = true;   // the repeat test's result at the latest key
    bool m_bNewEntry = true;   // no key accepted since the entry started
    HotKeys m_hkEntry;         // the keys accepted so far, in order
    int m_nKeys = 0;           // keys accepted in the current entry
    int m_nKeysShown = 0;      // keys the label shows: OK saves this count
    uint16_t m_wPending[3] = {0, 0, 0};
    uint32_t m_heldForBox[8] = {};  // keys pressed while a box was up, until their release
    bool m_bEnterInDialog = false;
    char m_szKeys[kTextSize];
};

// What OK's checks say about the label's text, given the four display texts in the file.
enum class KeyEntryCheck {
    Ok,
    NoKeys,           // "You Must Enter At Least One Keystroke!"
    AlreadyAssigned,  // "This Hot Key Combination Has Already Been Assigned"
};

// The label must not be empty and must differ, character for character, from the display text
// of each of the three other kinds; the dialog's own kind may be entered again.
KeyEntryCheck CheckKeyEntry(const std::string& label, int kind, const std::string texts[kHotKeyKinds]);

// How OK's writes went.
enum class KeyEntryWrite {
    Saved,
    OpenFailed,   // "Open File For Write Failed": nothing written, nothing handed over
    WriteFailed,  // the file was open but took the bytes only in part
};

// Hands the saved record to the hook of this process (Keytrap's ReadData in the program).
using HandOverKeys = void (*)(const HotKeys& record, int kind, void* context);

// OK's writes with the file held open for them alone: open the existing file for reading and
// writing (never created or truncated), write the record at the kind's offset, hand it over,
// write the whole 50-byte text buffer at the kind's text offset, close. A record that could not
// be written is not handed over.
KeyEntryWrite WriteKeyEntry(const char* path, int kind, const HotKeys& record, const char text[kHotKeyTextSize],
                            HandOverKeys handOver, void* context);
