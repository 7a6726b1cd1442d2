// The register of live GDI objects and DCs.
#include "framework/GdiOwners.h"

#include <mutex>
#include <unordered_set>

namespace {

// The GIF job may run conversions on its own thread: the register is locked.
std::mutex& RegisterLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_set<void*>& Register() {
    static std::unordered_set<void*> live;
    return live;
}

void Add(void* handle) {
    if (!handle) return;
    std::lock_guard<std::mutex> lock(RegisterLock());
    Register().insert(handle);
}

void Remove(void* handle) {
    std::lock_guard<std::mutex> lock(RegisterLock());
    Register().erase(handle);
}

}  // namespace

HGDIOBJ TrackGdiObject(HGDIOBJ object) {
    Add(object);
    return object;
}

HDC TrackDC(HDC dc) {
    Add(dc);
    return dc;
}

BOOL DeleteTrackedObject(HGDIOBJ object) {
    if (!object) return FALSE;
    const BOOL deleted = DeleteObject(object);
    if (deleted) Remove(object);
    return deleted;
}

BOOL DeleteTrackedDC(HDC dc) {
    if (!dc) return FALSE;
    const BOOL deleted = DeleteDC(dc);
    if (deleted) Remove(dc);
    return deleted;
}

long LiveTrackedGdiObjects() {
    std::lock_guard<std::mutex> lock(RegisterLock());
    return static_cast<long>(Register().size());
}

HBITMAP TrackedCompatibleBitmap(HDC dc, int cx, int cy) {
    return static_cast<HBITMAP>(TrackGdiObject(CreateCompatibleBitmap(dc, cx, cy)));
}

HDC TrackedCompatibleDC(HDC dc) { return TrackDC(CreateCompatibleDC(dc)); }

HDC TrackedDisplayDC() { return TrackDC(CreateDCA("DISPLAY", nullptr, nullptr, nullptr)); }

HPALETTE TrackedPalette(const LOGPALETTE* palette) {
    return static_cast<HPALETTE>(TrackGdiObject(CreatePalette(palette)));
}
