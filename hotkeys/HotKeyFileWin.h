// The hot-key file on Windows: its place under the Windows directory, the cluster reader that
// both deliverables export, and the program's start-up load.
#pragma once

#include "base/wintypes.h"
#include "hotkeys/HotKeys.h"

#include <string>

// GetWindowsDirectory + "\system\keydat.dat", built afresh at every call.
std::string HotKeyFilePathWin();

// The body of ReadDataHK: a new GMEM_FIXED cluster (free with GlobalFree), null only when the
// allocation fails.
HotKeysCluster* ReadHotKeyCluster();

// Start-up load of the program: creates or fills the file with the defaults, reads it and hands
// the four combinations to Keytrap (ReadData). owner owns the message boxes.
void LoadHotKeyFile(HWND owner);
