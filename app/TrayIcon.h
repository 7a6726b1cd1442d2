// CTrayIcon: the main window's icon in the notification area, added once and removed once.
#pragma once

#include "base/wintypes.h"

#include <shellapi.h>

class CTrayIcon {
public:
    CTrayIcon() = default;
    ~CTrayIcon() { Remove(); }
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // The icon with its tip; its mouse messages come to hwnd as uCallbackMessage. False when
    // the shell refused it (nothing to remove then).
    bool Add(HWND hwnd, UINT uID, UINT uCallbackMessage, HICON hIcon, const char* tip);
    // Takes the icon out of the notification area; nothing when it is not there.
    void Remove();
    // A new tip for the icon that is there.
    void SetTip(const char* tip);
    bool Added() const { return m_bAdded; }

private:
    NOTIFYICONDATAA m_nid{};
    bool m_bAdded = false;
};

// For tests: replaces Shell_NotifyIconA (null restores it). Returns the previous one.
using TrayNotifier = BOOL(WINAPI*)(DWORD dwMessage, PNOTIFYICONDATAA data);
TrayNotifier SetTrayNotifier(TrayNotifier notifier);
