// Linked into Keytrap as well as the program: nothing here allocates per call but the cluster
// that ReadDataHK hands over.
#include "hotkeys/HotKeyFileWin.h"

#include <new>

bool HotKeyFilePathWin(char (&path)[MAX_PATH]) {
    char dir[MAX_PATH] = {};
    UINT length = GetWindowsDirectoryA(dir, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) dir[0] = '\0';
    return HotKeyFilePathInto(dir, path, MAX_PATH);
}

void ReadHotKeyFileWin(HotKeys kinds[kHotKeyKinds]) {
    char path[MAX_PATH];
    if (HotKeyFilePathWin(path)) {
        ReadHotKeyRecords(path, kinds);
        return;
    }
    // A path too long to open: empty records, as for any file that cannot be read.
    for (int i = 0; i < kHotKeyKinds; ++i) kinds[i] = HotKeys();
}

HotKeysCluster* ReadHotKeyCluster() {
    void* block = GlobalAlloc(GMEM_FIXED, sizeof(HotKeysCluster));
    if (!block) return nullptr;
    HotKeysCluster* cluster = new (block) HotKeysCluster();
    ReadHotKeyFileWin(cluster->m_hkKind);
    return cluster;
}
