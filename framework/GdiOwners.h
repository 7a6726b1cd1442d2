// One small owner per GDI handle kind and per release call, and guards that undo every
// SelectObject / SelectPalette before the DC or the object goes away. Every DC, bitmap, pen,
// brush and palette that the program makes is held by one of these, so that nothing is
// deleted twice and the live count below is the program's whole count.
#pragma once

#include "base/wintypes.h"

// A count of the live GDI objects and DCs held by the owners below: GetGuiResources answers
// nothing under Wine, so an owner registers a handle when it takes it and takes it off when it
// deletes it; the leak tests read the count.
long LiveTrackedGdiObjects();

namespace gdi_detail {
// The register behind the count; only the owners call these.
void Track(void* handle);
BOOL DeleteObjectTracked(HGDIOBJ object);
BOOL DeleteDcTracked(HDC dc);
}  // namespace gdi_detail

// A DC from CreateDC or CreateCompatibleDC: DeleteDC.
class CDcOwner {
public:
    CDcOwner() = default;
    explicit CDcOwner(HDC hdc) : m_hdc(hdc) { gdi_detail::Track(hdc); }
    ~CDcOwner() { Reset(); }
    CDcOwner(const CDcOwner&) = delete;
    CDcOwner& operator=(const CDcOwner&) = delete;
    CDcOwner(CDcOwner&& other) noexcept : m_hdc(other.Release()) {}
    CDcOwner& operator=(CDcOwner&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    // A DC of the whole display (CreateDC "DISPLAY").
    static CDcOwner Display() { return CDcOwner(CreateDCA("DISPLAY", nullptr, nullptr, nullptr)); }
    static CDcOwner CompatibleWith(HDC hdc) { return CDcOwner(CreateCompatibleDC(hdc)); }

    HDC Get() const { return m_hdc; }
    operator HDC() const { return m_hdc; }
    explicit operator bool() const { return m_hdc != nullptr; }
    HDC Release() {
        HDC hdc = m_hdc;
        m_hdc = nullptr;
        return hdc;
    }
    void Reset(HDC hdc = nullptr) {
        if (m_hdc == hdc) return;
        if (m_hdc) gdi_detail::DeleteDcTracked(m_hdc);
        m_hdc = hdc;
        gdi_detail::Track(hdc);
    }

private:
    HDC m_hdc = nullptr;
};

// A DC from GetDC or GetWindowDC: ReleaseDC with the window it came from.
class CWindowDcOwner {
public:
    enum Kind { Client, Whole };
    CWindowDcOwner(HWND hwnd, Kind kind) : m_hwnd(hwnd), m_hdc(kind == Client ? GetDC(hwnd) : GetWindowDC(hwnd)) {}
    ~CWindowDcOwner() {
        if (m_hdc) ReleaseDC(m_hwnd, m_hdc);
    }
    CWindowDcOwner(const CWindowDcOwner&) = delete;
    CWindowDcOwner& operator=(const CWindowDcOwner&) = delete;

    HDC Get() const { return m_hdc; }
    operator HDC() const { return m_hdc; }

private:
    HWND m_hwnd;
    HDC m_hdc;
};

// BeginPaint / EndPaint.
class CPaintDcOwner {
public:
    explicit CPaintDcOwner(HWND hwnd) : m_hwnd(hwnd) { m_hdc = BeginPaint(hwnd, &m_ps); }
    ~CPaintDcOwner() { EndPaint(m_hwnd, &m_ps); }
    CPaintDcOwner(const CPaintDcOwner&) = delete;
    CPaintDcOwner& operator=(const CPaintDcOwner&) = delete;
    HDC Get() const { return m_hdc; }
    operator HDC() const { return m_hdc; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HDC m_hdc;
};

// A pen, brush, bitmap, palette or font: DeleteObject. Stock objects must not be given to it.
template <typename T>
class CGdiOwner {
public:
    CGdiOwner() = default;
    explicit CGdiOwner(T handle) : m_handle(handle) { gdi_detail::Track(handle); }
    ~CGdiOwner() { Reset(); }
    CGdiOwner(const CGdiOwner&) = delete;
    CGdiOwner& operator=(const CGdiOwner&) = delete;
    CGdiOwner(CGdiOwner&& other) noexcept : m_handle(other.Release()) {}
    CGdiOwner& operator=(CGdiOwner&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    T Get() const { return m_handle; }
    operator T() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Gives the handle up: the caller deletes it (through another owner).
    T Release() {
        T handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    void Reset(T handle = nullptr) {
        if (m_handle == handle) return;
        if (m_handle) gdi_detail::DeleteObjectTracked(m_handle);
        m_handle = handle;
        gdi_detail::Track(handle);
    }

private:
    T m_handle = nullptr;
};

typedef CGdiOwner<HBITMAP> CBitmapOwner;
typedef CGdiOwner<HPEN> CPenOwner;
typedef CGdiOwner<HBRUSH> CBrushOwner;
typedef CGdiOwner<HPALETTE> CPaletteOwner;

// A bitmap compatible with hdc, owned.
inline CBitmapOwner CompatibleBitmap(HDC hdc, int cx, int cy) {
    return CBitmapOwner(CreateCompatibleBitmap(hdc, cx, cy));
}

// A long-lived memory DC and the one bitmap it holds. Putting a new bitmap in deletes the one it
// replaces; Take hands the held bitmap out of the DC. At Destroy the DC's own first bitmap goes
// back in before the held bitmap and the DC are deleted, so that no selected bitmap is deleted.
class CBitmapSlot {
public:
    CBitmapSlot() = default;
    ~CBitmapSlot() { Destroy(); }
    CBitmapSlot(const CBitmapSlot&) = delete;
    CBitmapSlot& operator=(const CBitmapSlot&) = delete;

    // A new memory DC compatible with hdc (the slot's previous DC and bitmap are released).
    bool Create(HDC hdc);
    void Destroy();

    HDC Get() const { return m_dc.Get(); }
    operator HDC() const { return m_dc.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_dc); }
    // The bitmap the slot holds (null when none).
    HBITMAP Bitmap() const { return m_bitmap.Get(); }

    // Selects bitmap into the DC; the bitmap it replaces is deleted. A null owner only takes the
    // held bitmap out and deletes it.
    void Put(CBitmapOwner bitmap);
    // Takes the held bitmap out of the DC and gives it to the caller.
    CBitmapOwner Take();

private:
    CDcOwner m_dc;
    CBitmapOwner m_bitmap;
    HGDIOBJ m_hbmDefault = nullptr;  // the DC's own first bitmap
};

// Selects an object into a DC and puts the previous one back when it goes away (or at Restore),
// so that no DC is deleted with one of our objects still in it.
class CSelectGuard {
public:
    CSelectGuard(HDC hdc, HGDIOBJ object) : m_hdc(hdc), m_old(hdc && object ? SelectObject(hdc, object) : nullptr) {}
    ~CSelectGuard() { Restore(); }
    CSelectGuard(const CSelectGuard&) = delete;
    CSelectGuard& operator=(const CSelectGuard&) = delete;
    bool Selected() const { return m_old != nullptr; }
    HGDIOBJ Previous() const { return m_old; }
    void Restore() {
        if (m_old) SelectObject(m_hdc, m_old);
        m_old = nullptr;
    }

private:
    HDC m_hdc;
    HGDIOBJ m_old;
};

// Selects a palette (and optionally realises it) and puts the previous one back as a
// background palette when it goes away (or at Restore).
class CPaletteGuard {
public:
    CPaletteGuard(HDC hdc, HPALETTE palette, BOOL bBackground)
        : m_hdc(hdc), m_old(hdc && palette ? SelectPalette(hdc, palette, bBackground) : nullptr) {}
    ~CPaletteGuard() { Restore(); }
    CPaletteGuard(const CPaletteGuard&) = delete;
    CPaletteGuard& operator=(const CPaletteGuard&) = delete;
    // RealizePalette's answer, or GDI_ERROR when nothing was selected.
    UINT Realize() const { return m_old ? RealizePalette(m_hdc) : GDI_ERROR; }
    void Restore() {
        if (m_old) SelectPalette(m_hdc, m_old, TRUE);
        m_old = nullptr;
    }

private:
    HDC m_hdc;
    HPALETTE m_old;
};
