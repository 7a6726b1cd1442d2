// The register of live GDI objects and DCs, and the bitmap slot.
#include "framework/GdiOwners.h"

#include "framework/CriticalSection.h"

#include <unordered_set>
#include <utility>

namespace {

// The GIF job may run conversions on its own thread: the register is locked.
// Both live until the process ends: owners of global objects may delete their handles in
// the program's last static destructors.
CCriticalSection& RegisterLock() {
    static CCriticalSection* lock = new CCriticalSection;
    return *lock;
}
std::unordered_set<void*>& Register() {
    static std::unordered_set<void*>* live = new std::unordered_set<void*>;
    return *live;
}

void Remove(void* handle) {
    CCriticalSectionLock lock(RegisterLock());
    Register().erase(handle);
}

}  // namespace

namespace gdi_detail {

void Track(void* handle) {
    if (!handle) return;
    CCriticalSectionLock lock(RegisterLock());
    Register().insert(handle);
}

BOOL DeleteObjectTracked(HGDIOBJ object) {
    if (!object) return FALSE;
    const BOOL deleted = DeleteObject(object);
    if (deleted) Remove(object);
    return deleted;
}

BOOL DeleteDcTracked(HDC dc) {
    if (!dc) return FALSE;
    const BOOL deleted = DeleteDC(dc);
    if (deleted) Remove(dc);
    return deleted;
}

}  // namespace gdi_detail

long LiveTrackedGdiObjects() {
    CCriticalSectionLock lock(RegisterLock());
    return static_cast<long>(Register().size());
}

bool CBitmapSlot::Create(HDC hdc) {
    Destroy();
    m_dc = CDcOwner::CompatibleWith(hdc);
    m_hbmDefault = m_dc ? GetCurrentObject(m_dc, OBJ_BITMAP) : nullptr;
    return static_cast<bool>(m_dc);
}

void CBitmapSlot::Destroy() {
    Put(CBitmapOwner());
    m_dc.Reset();
    m_hbmDefault = nullptr;
}

void CBitmapSlot::Put(CBitmapOwner bitmap) {
    if (m_dc) {
        if (bitmap)
            SelectObject(m_dc, bitmap.Get());
        else if (m_bitmap && m_hbmDefault)
            SelectObject(m_dc, m_hbmDefault);
    }
    m_bitmap = std::move(bitmap);  // deletes the one it replaces, now out of the DC
}

CBitmapOwner CBitmapSlot::Take() {
    if (m_dc && m_bitmap && m_hbmDefault) SelectObject(m_dc, m_hbmDefault);
    CBitmapOwner taken(std::move(m_bitmap));
    return taken;
}
