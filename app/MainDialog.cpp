// The main dialog's start-up, shut-down and message routing.
#include "base/Screen.h"
#include "app/MainDialog.h"

#include "app/AppGlobals.h"
#include "app/GifJob.h"
#include "app/InfoDialogs.h"
#include "app/res/resource.h"
#include "base/Messages.h"
#include "framework/GdiOwners.h"
#include "framework/WinApp.h"
#include "hooklib/Keytrap.h"
#include "app/HotKeyStartup.h"

#include <mmsystem.h>

namespace {
const UINT kTrayIconId = IDM_TRAY;  // the icon's id is its menu's number
const UINT kTimerCaptureAfterClick = 2;
const UINT kTimerCaptureAfterClickMs = 200;
}  // namespace

void PlayClickSound() { PlaySoundA("Click.wav", nullptr, SND_FILENAME); }

CMainDialog::CMainDialog(HWND hwndParent) : CDialog(IDD_TESSARY_DIALOG, hwndParent) {
    m_uMsgKeyboard = RegisterWindowMessageA("WM_MYKEYBOARD");
    g_ptAnchor = POINT{};
    g_ptCursor = POINT{};

    // One main window per desktop: the hooks find it by class and caption.
    m_bAlreadyRunning = FindWindowA("#32770", "Tessary") != nullptr;
    m_bFirstInstance = !m_bAlreadyRunning;
    if (m_bAlreadyRunning) ShowMessage(MessageOwner::MainWindow, "Tessary Is Already Running", "", MB_OK, nullptr);

    g_hdcScreen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    g_hdcImage = CreateCompatibleDC(g_hdcScreen);
    g_hdcImage2 = CreateCompatibleDC(g_hdcScreen);
    SetRectEmpty(&m_rcPreview);
    SetRectEmpty(&g_rcCapture);
    m_hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_TESSARY));
    g_cxScreen = GetSystemMetrics(SM_CXSCREEN);
    g_cyScreen = GetSystemMetrics(SM_CYSCREEN);

    CDcOwner display = CDcOwner::Display();
    g_nSysPalSize = GetDeviceCaps(display, SIZEPALETTE);
    m_hdcScreenCopy = CreateCompatibleDC(display);
    g_bPaletteDevice = GetDeviceCaps(display, BITSPIXEL) < 16;
}

// The handles are released by OnDestroy; this only catches a dialog that never ran.
CMainDialog::~CMainDialog() {
    if (m_hdcScreenCopy) DeleteDC(m_hdcScreenCopy);
    if (g_hdcImage) DeleteDC(g_hdcImage);
    if (g_hdcImage2) DeleteDC(g_hdcImage2);
    if (g_hdcScreen) DeleteDC(g_hdcScreen);
    m_hdcScreenCopy = g_hdcImage = g_hdcImage2 = g_hdcScreen = nullptr;
}

void CMainDialog::DoDataExchange() {
    BindControl(m_ctlVScroll, IDC_VSCROLL);
    BindControl(m_ctlHScroll, IDC_HSCROLL);
}

BOOL CMainDialog::OnInitDialog() {
    CDialog::OnInitDialog();

    g_hPalette = nullptr;
    g_iColorDepth = 24;
    g_iLastDepth = 24;
    g_bGifBusy = false;
    g_bFromCaptureCommand = true;
    g_bFirstBandStep = true;
    for (HWND& hwnd : g_hwndEdit) hwnd = nullptr;
    g_b8BitMode = false;

    if (m_bAlreadyRunning) OnCancel();  // ends the dialog once this returns

    SetMainMessageWindow(m_hWnd);
    LoadHotKeyFile(m_hWnd);
    m_hWndHook = m_hWnd;
    InstallHook(m_hWndHook, m_bFirstInstance ? 1 : 0);
    g_hwndMain = m_hWnd;

    char about[64] = "";
    LoadStringA(AfxGetResourceHandle(), IDS_ABOUTBOX, about, sizeof about);
    HMENU sysMenu = GetSystemMenu(m_hWnd, FALSE);
    if (sysMenu && about[0]) {
        AppendMenuA(sysMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(sysMenu, MF_STRING, IDM_ABOUTBOX, about);
    }

    SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    CheckMenuItem(GetMenu(m_hWnd), IDM_DEPTH_24, MF_BYCOMMAND | MF_CHECKED);
    g_b8BitMode = false;

    m_ctlVScroll.ShowScrollBar(FALSE);
    m_ctlHScroll.ShowScrollBar(FALSE);
    SubclassPane();

    g_hInstance = AfxGetResourceHandle();
    g_hdcCapture = CreateCompatibleDC(g_hdcScreen);

    m_nid = NOTIFYICONDATAA{};
    m_nid.cbSize = NOTIFYICONDATAA_V1_SIZE;  // 88 bytes: the fields every shell knows
    m_nid.hWnd = m_hWnd;
    m_nid.uID = kTrayIconId;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = g_uMsgTray;
    m_nid.hIcon = m_hIcon;
    lstrcpynA(m_nid.szTip, "Tessary", sizeof m_nid.szTip);
    m_bTrayIconAdded = Shell_NotifyIconA(NIM_ADD, &m_nid) != FALSE;
    return TRUE;
}

void CMainDialog::OnOK() {
    // Enter takes the last capture's rectangle again; before the first capture there is none,
    // and a capture of nothing would count as an image to save.
    if (g_rcCapture.right <= g_rcCapture.left || g_rcCapture.bottom <= g_rcCapture.top) return;
    g_bSplash = false;
    SetTimer(m_hWnd, kTimerCaptureAfterClick, kTimerCaptureAfterClickMs, nullptr);
}

void CMainDialog::OnCancel() {
    PlayClickSound();
    if (g_lpDib && g_bUnsaved &&
        ShowMessage(MessageOwner::MainWindow, "Save Capture Before Exiting?", "Save?", MB_OKCANCEL, m_hWnd) == IDOK)
        OnSaveFile();
    FinishGifJob();  // a GIF save still being written is completed before the program ends
    // Ends every edit window's loop, including one running underneath this call; an empty
    // slot posts to this thread.
    for (HWND hwnd : g_hwndEdit) PostMessageA(hwnd, WM_QUIT, 0, 0);
    CDialog::OnCancel();
}

void CMainDialog::OnDestroy() {
    for (HWND& hwnd : g_hwndEdit) {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    ReleaseCapture();
    for (UINT id = 1; id <= 6; ++id) KillTimer(m_hWnd, id);
    InstallMouseHook(m_hWndHook, 0);
    InstallHook(m_hWndHook, 0);
    if (g_hDib) {
        DibFree(g_hDib);
        g_hDib = nullptr;
        g_lpDib = nullptr;
    }
    if (m_bTrayIconAdded) Shell_NotifyIconA(NIM_DELETE, &m_nid);
    m_bTrayIconAdded = false;

    // DCs first, so that no bitmap or palette is still selected when it is deleted.
    if (g_hdcCapture) DeleteDC(g_hdcCapture);
    if (m_hdcScreenCopy) DeleteDC(m_hdcScreenCopy);
    if (g_hdcImage) DeleteDC(g_hdcImage);
    if (g_hdcImage2) DeleteDC(g_hdcImage2);
    if (g_hdcScreen) DeleteDC(g_hdcScreen);
    g_hdcCapture = m_hdcScreenCopy = g_hdcImage = g_hdcImage2 = g_hdcScreen = nullptr;
    if (g_hbmSplash) DeleteObject(g_hbmSplash);
    if (g_hbmCapture) DeleteObject(g_hbmCapture);
    if (g_hbmScreenCopy) DeleteObject(g_hbmScreenCopy);
    if (g_hPalette) DeleteObject(g_hPalette);
    g_hbmSplash = g_hbmCapture = g_hbmScreenCopy = nullptr;
    g_hPalette = nullptr;

    InvalidateScreen();
    SetMainMessageWindow(nullptr);
    g_hwndMain = nullptr;
}

LRESULT CMainDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g_uMsgTray) OnTrayNotify(lParam);
    if (message == m_uMsgKeyboard) {
        // The hook's program waits in SendMessage: let it go before any command runs.
        ReplyMessage(0);
        OnKeyboardCommand(wParam);
        return 0;
    }
    if (message == WM_QUERYNEWPALETTE ||
        (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) != m_hWnd))
        OnPaletteMessage();

    switch (message) {
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        break;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(m_hIcon);
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_DRAWITEM:
        OnDrawItem(static_cast<int>(wParam), reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        Default(message, wParam, lParam);
        return TRUE;
    case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lParam) == m_ctlVScroll.m_hWnd) OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        break;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == m_ctlHScroll.m_hWnd) OnHScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown();
        break;
    case WM_LBUTTONUP:
        OnLButtonUp();
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

bool CMainDialog::OnCommand(WORD nID, WORD nCode, HWND hwndControl) {
    switch (nID) {
    case IDC_CAPTURE_SCREEN:
    case IDM_TRAY_SCREEN:
        OnCaptureScreen();
        return true;
    case IDC_CAPTURE_WINDOW:
    case IDM_TRAY_WINDOW:
        OnCaptureWindow();
        return true;
    case IDC_SELECT_AREA:
    case IDM_TRAY_AREA:
        OnSelectArea();
        return true;
    case IDC_ABOUT:
    case IDM_TRAY_ABOUT:
        OnAbout();
        return true;
    case IDM_TRAY_RESTORE:
        OnTrayRestore();
        return true;
    case IDM_TRAY_QUIT:
        OnCancel();
        return true;
    case IDM_LEGAL:
        OnLegal();
        return true;
    case IDM_HELP:
        OnHelpContents();
        return true;
    case IDC_SAVE_FILE:
        OnSaveFile();
        return true;
    case IDC_OPEN:
        OnOpen();
        return true;
    case IDM_DEPTH_4:
        On4Bit();
        return true;
    case IDM_DEPTH_8:
        On8Bit();
        return true;
    case IDM_DEPTH_16:
        On16Bit();
        return true;
    case IDM_DEPTH_24:
        On24Bit();
        return true;
    case kGifJobDoneCommand:  // posted by the GIF job when its file is written
        OnGifJobDone();
        return true;
    default:
        return CDialog::OnCommand(nID, nCode, hwndControl);
    }
}

void CMainDialog::OnKeyboardCommand(WPARAM nButton) {
    switch (nButton) {
    case IDC_CAPTURE_WINDOW: OnCaptureWindow(); break;
    case IDC_CAPTURE_SCREEN: OnCaptureScreen(); break;
    case IDC_SELECT_AREA: OnSelectArea(); break;
    default: break;  // the edit command's key comes with the edit windows
    }
}

void CMainDialog::OnTrayNotify(LPARAM lParam) {
    switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONDBLCLK:
        ShowWindow(SW_RESTORE);
        break;
    case WM_RBUTTONUP: {
        POINT pt{};
        GetCursorPos(&pt);
        HMENU menu = LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDM_TRAY));
        if (!menu) break;
        SetForegroundWindow(m_hWnd);
        TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTALIGN, pt.x, pt.y, 0, m_hWnd, nullptr);
        // Without a message after it, a tray menu may not close when the user clicks elsewhere.
        PostMessageA(m_hWnd, WM_NULL, 0, 0);
        DestroyMenu(menu);
        break;
    }
    default:
        break;
    }
}

void CMainDialog::OnPaletteMessage() {
    HDC hdcTracked = nullptr;
    HWND hwndTracked = nullptr;
    if (g_bWindowCapture && g_hwndTarget && g_bPaletteDevice) {
        hwndTracked = g_hwndTarget;
        hdcTracked = GetDC(hwndTracked);
    }
    CDcOwner display;
    if (g_bPaletteDevice) display = CDcOwner::Display();
    UINT tracked = GDI_ERROR, shown = GDI_ERROR;
    {
        CPaletteGuard inTracked(hdcTracked, g_hPalette, FALSE);
        tracked = inTracked.Realize();
        CPaletteGuard inDisplay(display, g_hPalette, TRUE);
        shown = inDisplay.Realize();
    }
    if (tracked != 0 || shown != 0) InvalidateScreen();
    if (hdcTracked) ReleaseDC(hwndTracked, hdcTracked);
}

void CMainDialog::OnSysCommand(UINT nID, LPARAM) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    }
}

void CMainDialog::OnTrayRestore() { ShowWindow(SW_RESTORE); }

void CMainDialog::HideEditWindows() {
    for (HWND hwnd : g_hwndEdit)
        if (IsWindow(hwnd)) ::ShowWindow(hwnd, SW_HIDE);
}

void CMainDialog::RestoreEditWindows() {
    for (HWND hwnd : g_hwndEdit)
        if (IsWindow(hwnd)) ::ShowWindow(hwnd, SW_RESTORE);
}
