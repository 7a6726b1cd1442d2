#include "hotkeys/HotKeyFileWin.h"
#include "hooklib/Keytrap.h"

void LoadHotKeyFile(HWND owner) {
    HotKeys kinds[kHotKeyKinds];
    LoadHotKeyRecords(HotKeyFilePathWin(), kinds, owner);
    for (int kind = HK_SCREEN; kind <= HK_EDIT; ++kind) ReadData(&kinds[kind - 1], kind);
}
