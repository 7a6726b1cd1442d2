// The hooks' decisions, kept apart from the window system: which hot keys the current key
// states hold, and which mouse messages become clicks for the main window.
#pragma once

#include "hotkeys/HotKeys.h"

#include <cstdint>

class KeyStates {
public:
    virtual bool IsDown(uint16_t virtualKey) const = 0;

protected:
    // Never deleted through this interface: no virtual destructor, so that Keytrap needs no
    // operator delete.
    ~KeyStates() = default;
};

// True when every key of the combination (1 to 3 of them) is down; an empty record never is.
// Keys are tested in order and the test stops at the first key that is up.
bool HotKeyHeld(const HotKeys& keys, const KeyStates& states);

// Fills ids with the command ids of the held combinations, in kind order (screen, window,
// area, edit), and returns how many there are.
int MatchHotKeys(const HotKeys work[kHotKeyKinds], const KeyStates& states, int ids[kHotKeyKinds]);

// The button message that the mouse hook posts for a mouse message, or 0 for none: left
// presses and releases in client and non-client areas alike.
unsigned MouseHookPost(unsigned mouseMessage);
