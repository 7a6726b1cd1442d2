// The hot-key file on Windows: its place under the Windows directory and the cluster reader
// that both deliverables export. The program's start-up load is app/HotKeyStartup.h.
#pragma once

#include "base/wintypes.h"
#include "hotkeys/HotKeys.h"

#include <string>

// GetWindowsDirectory (into MAX_PATH characters) + "\system\keydat.dat", built afresh at
// every call into the caller's buffer; an unknown Windows directory counts as "". False, with
// path empty, when the whole path does not fit (it could not be opened either).
bool HotKeyFilePathWin(char (&path)[MAX_PATH]);

// The same path as a string, for the program.
inline std::string HotKeyFilePathWin() {
    char path[MAX_PATH];
    HotKeyFilePathWin(path);
    return path;
}

// The keyboard hook's reread: ReadHotKeyRecords on the file under the Windows directory, with
// the path on the stack and nothing allocated.
void ReadHotKeyFileWin(HotKeys kinds[kHotKeyKinds]);

// The body of ReadDataHK: a new GMEM_FIXED cluster (free with GlobalFree), null only when the
// allocation fails.
HotKeysCluster* ReadHotKeyCluster();

// Until the end-to-end tests include app/HotKeyStartup.h, which declares it: the program's
// start-up load, defined in app/ (nothing of hotkeys/ calls it).
void LoadHotKeyFile(HWND owner);
