// Owners of the GDI objects and device contexts that the image code makes, and a count of the
// live ones. GetGuiResources answers nothing under Wine, so every object is registered when it
// is made and unregistered when it is deleted through these calls; tests read the count.
// Windows only.
#pragma once

#include "base/wintypes.h"

// Registers a newly made object (NULL is ignored) and returns it.
HGDIOBJ TrackGdiObject(HGDIOBJ object);
HDC TrackDC(HDC dc);
// DeleteObject / DeleteDC, unregistering the handle if it was registered. Handles made
// elsewhere are deleted all the same.
BOOL DeleteTrackedObject(HGDIOBJ object);
BOOL DeleteTrackedDC(HDC dc);
// Objects and DCs registered and not yet deleted.
long LiveTrackedGdiObjects();

// Counted forms of the creating calls.
HBITMAP TrackedCompatibleBitmap(HDC dc, int cx, int cy);
HDC TrackedCompatibleDC(HDC dc);
HDC TrackedDisplayDC();
HPALETTE TrackedPalette(const LOGPALETTE* palette);

// Owner of one GDI object (bitmap, palette, ...): deletes it when it goes away.
template <class Handle>
class CGdiObject {
public:
    CGdiObject() = default;
    explicit CGdiObject(Handle handle) : m_handle(handle) {}
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    CGdiObject(CGdiObject&& other) noexcept : m_handle(other.Release()) {}
    CGdiObject& operator=(CGdiObject&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~CGdiObject() { Reset(); }

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    Handle Release() {
        Handle handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    void Reset(Handle handle = nullptr) {
        if (m_handle && m_handle != handle) DeleteTrackedObject(m_handle);
        m_handle = handle;
    }

private:
    Handle m_handle = nullptr;
};

using CBitmapOwner = CGdiObject<HBITMAP>;
using CPaletteOwner = CGdiObject<HPALETTE>;

// Owner of a DC made by CreateCompatibleDC or CreateDC: deletes it when it goes away.
class CDCOwner {
public:
    CDCOwner() = default;
    explicit CDCOwner(HDC dc) : m_dc(dc) {}
    CDCOwner(const CDCOwner&) = delete;
    CDCOwner& operator=(const CDCOwner&) = delete;
    ~CDCOwner() { Reset(); }

    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }
    void Reset(HDC dc = nullptr) {
        if (m_dc && m_dc != dc) DeleteTrackedDC(m_dc);
        m_dc = dc;
    }

private:
    HDC m_dc = nullptr;
};

// Selects an object into a DC and puts the previous one back when it goes away (or at
// Restore), so that no DC is deleted with one of our objects still in it.
class CSelectObject {
public:
    CSelectObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    CSelectObject(const CSelectObject&) = delete;
    CSelectObject& operator=(const CSelectObject&) = delete;
    ~CSelectObject() { Restore(); }
    HGDIOBJ Previous() const { return m_previous; }
    void Restore() {
        if (m_dc && m_previous) SelectObject(m_dc, m_previous);
        m_dc = nullptr;
    }
    // Leaves the new object selected; the previous one becomes the caller's.
    HGDIOBJ Keep() {
        m_dc = nullptr;
        return m_previous;
    }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The same for palettes (SelectPalette); the previous palette goes back as a background one.
class CSelectPalette {
public:
    CSelectPalette(HDC dc, HPALETTE palette, BOOL background)
        : m_dc(dc), m_previous(SelectPalette(dc, palette, background)) {}
    CSelectPalette(const CSelectPalette&) = delete;
    CSelectPalette& operator=(const CSelectPalette&) = delete;
    ~CSelectPalette() { Restore(); }
    void Restore() {
        if (m_dc && m_previous) SelectPalette(m_dc, m_previous, TRUE);
        m_dc = nullptr;
    }

private:
    HDC m_dc;
    HPALETTE m_previous;
};
