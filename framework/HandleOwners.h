// Owners of the handles that are not GDI objects, one per release call: kernel handles
// (CloseHandle), global memory blocks (GlobalFree, with a guard for GlobalLock) and menus
// (DestroyMenu). Copying is deleted; moving hands the handle over.
#pragma once

#include "base/wintypes.h"

// A kernel handle (a thread, a process, an event, a file): CloseHandle. Holds null or a real
// handle; INVALID_HANDLE_VALUE, which CreateFile answers on failure, is taken as none.
class CHandleOwner {
public:
    CHandleOwner() = default;
    explicit CHandleOwner(HANDLE handle) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~CHandleOwner() { Reset(); }
    CHandleOwner(const CHandleOwner&) = delete;
    CHandleOwner& operator=(const CHandleOwner&) = delete;
    CHandleOwner(CHandleOwner&& other) noexcept : m_handle(other.Release()) {}
    CHandleOwner& operator=(CHandleOwner&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    HANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    HANDLE Release() {
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    void Reset(HANDLE handle = nullptr) {
        if (handle == INVALID_HANDLE_VALUE) handle = nullptr;
        if (m_handle == handle) return;
        if (m_handle) CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle = nullptr;
};

// A block of global memory: GlobalFree. A block handed to the system that frees it itself (the
// clipboard, once SetClipboardData took it) must be Released.
class CGlobalOwner {
public:
    CGlobalOwner() = default;
    explicit CGlobalOwner(HGLOBAL block) : m_block(block) {}
    ~CGlobalOwner() { Reset(); }
    CGlobalOwner(const CGlobalOwner&) = delete;
    CGlobalOwner& operator=(const CGlobalOwner&) = delete;
    CGlobalOwner(CGlobalOwner&& other) noexcept : m_block(other.Release()) {}
    CGlobalOwner& operator=(CGlobalOwner&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    static CGlobalOwner Alloc(UINT flags, SIZE_T bytes) { return CGlobalOwner(GlobalAlloc(flags, bytes)); }

    HGLOBAL Get() const { return m_block; }
    explicit operator bool() const { return m_block != nullptr; }
    HGLOBAL Release() {
        HGLOBAL block = m_block;
        m_block = nullptr;
        return block;
    }
    void Reset(HGLOBAL block = nullptr) {
        if (m_block == block) return;
        if (m_block) GlobalFree(m_block);
        m_block = block;
    }

private:
    HGLOBAL m_block = nullptr;
};

// GlobalLock for as long as it lives (or until Unlock): GlobalUnlock. Get is null when the
// block could not be locked (or there was none).
class CGlobalLock {
public:
    explicit CGlobalLock(HGLOBAL block) : m_block(block), m_bytes(block ? GlobalLock(block) : nullptr) {}
    ~CGlobalLock() { Unlock(); }
    CGlobalLock(const CGlobalLock&) = delete;
    CGlobalLock& operator=(const CGlobalLock&) = delete;

    void* Get() const { return m_bytes; }
    explicit operator bool() const { return m_bytes != nullptr; }
    void Unlock() {
        if (m_bytes) GlobalUnlock(m_block);
        m_bytes = nullptr;
    }

private:
    HGLOBAL m_block;
    void* m_bytes;
};

// A menu from LoadMenu or CreateMenu / CreatePopupMenu that no window holds: DestroyMenu (which
// destroys its submenus with it). A menu given to a window (SetMenu) must be Released.
class CMenuOwner {
public:
    CMenuOwner() = default;
    explicit CMenuOwner(HMENU menu) : m_menu(menu) {}
    ~CMenuOwner() { Reset(); }
    CMenuOwner(const CMenuOwner&) = delete;
    CMenuOwner& operator=(const CMenuOwner&) = delete;
    CMenuOwner(CMenuOwner&& other) noexcept : m_menu(other.Release()) {}
    CMenuOwner& operator=(CMenuOwner&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    HMENU Get() const { return m_menu; }
    operator HMENU() const { return m_menu; }
    explicit operator bool() const { return m_menu != nullptr; }
    HMENU Release() {
        HMENU menu = m_menu;
        m_menu = nullptr;
        return menu;
    }
    void Reset(HMENU menu = nullptr) {
        if (m_menu == menu) return;
        if (m_menu) DestroyMenu(m_menu);
        m_menu = menu;
    }

private:
    HMENU m_menu = nullptr;
};
