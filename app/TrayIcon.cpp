/*
 * Adds, changes and deletes one notification icon through a replaceable function pointer. The
 * icon's data stays in m_nid between calls, and m_bAdded decides whether there is anything to
 * change or delete.
 */
#include "app/TrayIcon.h"

namespace {
TrayNotifier s_notify = Shell_NotifyIconA;
}  // namespace

TrayNotifier SetTrayNotifier(TrayNotifier notifier) {
    TrayNotifier previous = s_notify;
    s_notify = notifier ? notifier : Shell_NotifyIconA;
    return previous;
}

bool CTrayIcon::Add(HWND hwnd, UINT uID, UINT uCallbackMessage, HICON hIcon, const char* tip) {
    // Must come before m_nid is cleared: deleting the old icon needs its window and id.
    Remove();
    m_nid = NOTIFYICONDATAA{};
    m_nid.cbSize = NOTIFYICONDATAA_V1_SIZE;  // 88 bytes: the fields every shell knows
    m_nid.hWnd = hwnd;
    m_nid.uID = uID;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = uCallbackMessage;
    m_nid.hIcon = hIcon;
    lstrcpynA(m_nid.szTip, tip, sizeof m_nid.szTip);
    m_bAdded = s_notify(NIM_ADD, &m_nid) != FALSE;
    return m_bAdded;
}

void CTrayIcon::Remove() {
    if (!m_bAdded) return;
    s_notify(NIM_DELETE, &m_nid);
    m_bAdded = false;
}

void CTrayIcon::SetTip(const char* tip) {
    if (!m_bAdded) return;
    lstrcpynA(m_nid.szTip, tip, 64);  // the length every shell shows
    // Only the tip is sent; the full set of flags is put back afterwards.
    m_nid.uFlags = NIF_TIP;
    s_notify(NIM_MODIFY, &m_nid);
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
}
