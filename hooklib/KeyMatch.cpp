#include "hooklib/KeyMatch.h"

bool HotKeyHeld(const HotKeys& keys, const KeyStates& states) {
    if (keys.IsEmpty()) return false;
    for (int i = 0; i < keys.m_nCount; ++i) {
        if (!states.IsDown(keys.m_wKey[i])) return false;
    }
    return true;
}

int MatchHotKeys(const HotKeys work[kHotKeyKinds], const KeyStates& states, int ids[kHotKeyKinds]) {
    int n = 0;
    for (int i = 0; i < kHotKeyKinds; ++i) {
        if (HotKeyHeld(work[i], states)) ids[n++] = kHotKeyCommandIds[i];
    }
    return n;
}

unsigned MouseHookPost(unsigned mouseMessage) {
    switch (mouseMessage) {
    case 0x00A1:  // WM_NCLBUTTONDOWN
    case 0x0201:  // WM_LBUTTONDOWN
        return 0x0201;
    case 0x00A2:  // WM_NCLBUTTONUP
    case 0x0202:  // WM_LBUTTONUP
        return 0x0202;
    default:
        return 0;
    }
}
