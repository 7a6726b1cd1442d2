// One small owner per GDI handle kind and per release call, and guards that undo every
// SelectObject / SelectPalette before the DC or the object goes away.
#pragma once

#include "base/wintypes.h"

// A count of the live GDI objects and DCs that the program makes: GetGuiResources answers
// nothing under Wine, so objects are registered when made and taken off when deleted; the
// leak tests read the count.
// Registers a newly made object (NULL is ignored) and returns it.
HGDIOBJ TrackGdiObject(HGDIOBJ object);
HDC TrackDC(HDC dc);
// Objects and DCs registered and not yet deleted.
long LiveTrackedGdiObjects();

// Counted forms of the creating calls.
HBITMAP TrackedCompatibleBitmap(HDC dc, int cx, int cy);
HDC TrackedCompatibleDC(HDC dc);
HDC TrackedDisplayDC();
HPALETTE TrackedPalette(const LOGPALETTE* palette);

// DeleteObject / DeleteDC that also take the handle off the count; a handle not on it is
// deleted all the same. Every owner below deletes through these, so one owner fits both.
BOOL DeleteTrackedObject(HGDIOBJ object);
BOOL DeleteTrackedDC(HDC dc);

// A DC from CreateDC or CreateCompatibleDC: DeleteDC.
class CDcOwner {
public:
    CDcOwner() = default;
    explicit CDcOwner(HDC hdc) : m_hdc(hdc) {}
    ~CDcOwner() { Reset(); }
    CDcOwner(const CDcOwner&) = delete;
    CDcOwner& operator=(const CDcOwner&) = delete;

    static CDcOwner Display() { return CDcOwner(CreateDCA("DISPLAY", nullptr, nullptr, nullptr)); }
    static CDcOwner CompatibleWith(HDC hdc) { return CDcOwner(CreateCompatibleDC(hdc)); }
    CDcOwner(CDcOwner&& other) noexcept : m_hdc(other.Release()) {}
    CDcOwner& operator=(CDcOwner&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    HDC Get() const { return m_hdc; }
    operator HDC() const { return m_hdc; }
    explicit operator bool() const { return m_hdc != nullptr; }
    HDC Release() {
        HDC hdc = m_hdc;
        m_hdc = nullptr;
        return hdc;
    }
    void Reset(HDC hdc = nullptr) {
        if (m_hdc && m_hdc != hdc) DeleteTrackedDC(m_hdc);
        m_hdc = hdc;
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
    explicit CGdiOwner(T handle) : m_handle(handle) {}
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
    T Release() {
        T handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    void Reset(T handle = nullptr) {
        if (m_handle && m_handle != handle) DeleteTrackedObject(m_handle);
        m_handle = handle;
    }

private:
    T m_handle = nullptr;
};

typedef CGdiOwner<HBITMAP> CBitmapOwner;
typedef CGdiOwner<HPEN> CPenOwner;
typedef CGdiOwner<HPALETTE> CPaletteOwner;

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
