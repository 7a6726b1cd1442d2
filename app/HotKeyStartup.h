// The program's start-up load of the hot keys.
#pragma once

#include "base/wintypes.h"

// Creates or fills the hot-key file with the defaults, reads it and hands the four combinations
// to Keytrap (ReadData). Failures show "Open File For Write Failed" / "Open File For Read
// Failed" (empty caption, owned by owner) and the load goes on with the records it has.
void LoadHotKeyFile(HWND owner);
