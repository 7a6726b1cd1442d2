#include "hotkeys/HotKeyFileWin.h"

#include <new>

std::string HotKeyFilePathWin() {
    char dir[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryA(dir, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) dir[0] = '\0';
    return HotKeyFilePath(dir);
}

HotKeysCluster* ReadHotKeyCluster() {
    void* block = GlobalAlloc(GMEM_FIXED, sizeof(HotKeysCluster));
    if (!block) return nullptr;
    HotKeysCluster* cluster = new (block) HotKeysCluster();
    ReadHotKeyRecords(HotKeyFilePathWin(), cluster->m_hkKind);
    return cluster;
}
