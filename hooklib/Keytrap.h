// Keytrap.dll: the global keyboard hook (hot keys) and mouse hook (clicks during window and
// area captures). The program imports these by name at load time.
#pragma once

#include "base/wintypes.h"
#include "hotkeys/HotKeys.h"

extern "C" {

// bInstall 1 installs, 0 removes. Returns 1 when installed, the removal's result when removed,
// and 0 when already in the requested state or when the platform refused.
int WINAPI InstallHook(HWND hwnd, int bInstall);
int WINAPI InstallMouseHook(HWND hwnd, int bInstall);

// Hands one combination (nType = HK_SCREEN..HK_EDIT) to this process's keyboard hook.
int WINAPI ReadData(HotKeys* pKeys, int nType);

// The four combinations from keydat.dat, in a GMEM_FIXED block the caller frees with GlobalFree.
HotKeysCluster* WINAPI ReadDataHK();

// The hook procedures, called by the window system.
LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam);
}
