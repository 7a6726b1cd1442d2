#include "app/HotKeyStartup.h"

#include "base/Messages.h"
#include "hooklib/Keytrap.h"
#include "hotkeys/HotKeyFileWin.h"

#include <string>

void LoadHotKeyFile(HWND owner) {
    const std::string path = HotKeyFilePathWin();
    HotKeys kinds[kHotKeyKinds];
    // Each box shows before the next open, as the user would expect of a step that failed.
    if (!FillEmptyHotKeyFile(path.c_str(), kinds))
        ShowMessage(MessageOwner::MainWindow, "Open File For Write Failed", "", MB_OK, owner);
    if (!LoadHotKeyRecords(path.c_str(), kinds))
        ShowMessage(MessageOwner::MainWindow, "Open File For Read Failed", "", MB_OK, owner);
    for (int kind = HK_SCREEN; kind <= HK_EDIT; ++kind) ReadData(&kinds[kind - 1], kind);
}
