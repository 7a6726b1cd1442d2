// The main dialog's start-up, shut-down and message routing, the commands it hands on, and
// what it does as the host of its capture driver and the edit windows.
#include "app/MainDialog.h"

#include "app/AppGlobals.h"
#include "app/Clipboard.h"
#include "app/ColorDepth.h"
#include "app/CommandLineRun.h"
#include "app/GifJob.h"
#include "app/HotKeyStartup.h"
#include "app/InfoDialogs.h"
#include "app/OpenCommand.h"
#include "app/SaveCommand.h"
#include "app/SettingsStore.h"
#include "app/res/resource.h"
#include "base/MainWindowFind.h"
#include "base/Messages.h"
#include "base/Screen.h"
#include "base/WindowNames.h"
#include "capture/CaptureState.h"
#include "capture/Overlay.h"
#include "edit/EditWindow.h"
#include "edit/HandOver.h"
#include "framework/GdiOwners.h"
#include "framework/HandleOwners.h"
#include "framework/WinApp.h"
#include "hooklib/Keytrap.h"
#include "image/CurrentImage.h"
#include "image/ScreenConvert.h"

namespace {
const UINT kTrayIconId = IDM_TRAY;  // the icon's id is its menu's number

// Realises the image palette in a DC and puts the DC's own palette back.
UINT RealizeImagePalette(HDC hdc, BOOL bBackground) {
    CPaletteGuard palette(hdc, g_hPalette, bBackground);
    return palette.Realize();
}
}  // namespace

CMainDialog::CMainDialog(HWND hwndParent) : CDialog(IDD_TESSARY_DIALOG, hwndParent) {

    // One main window per desktop: the hooks find it by class and caption.
    m_bAlreadyRunning = FindTessaryMainWindow() != nullptr;
    m_bFirstInstance = !m_bAlreadyRunning;
    if (m_bAlreadyRunning) ShowMessage(MessageOwner::MainWindow, "Tessary Is Already Running", "", MB_OK, nullptr);

    g_hdcScreen = CDcOwner::Display();
    g_hdcImage.Create(g_hdcScreen);
    g_hdcImage2.Create(g_hdcScreen);
    SetRectEmpty(&m_rcPreview);
    SetCaptureRect(RECT{});
    m_hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_TESSARY));
    MeasureScreen();

    CDcOwner display = CDcOwner::Display();
    g_nSysPalSize = GetDeviceCaps(display, SIZEPALETTE);
    g_bPaletteDevice = GetDeviceCaps(display, BITSPIXEL) < 16;
}

// OnDestroy releases what the dialog made; a dialog that never ran leaves its DCs to their
// owners.
CMainDialog::~CMainDialog() = default;

void CMainDialog::DoDataExchange() {
    BindControl(m_ctlVScroll, IDC_VSCROLL);
    BindControl(m_ctlHScroll, IDC_HSCROLL);
}

BOOL CMainDialog::OnInitDialog() {
    CDialog::OnInitDialog();

    g_hPalette.Reset();
    g_iColorDepth = 24;
    g_iLastDepth = 24;
    g_bGifBusy = false;
    g_bFromCaptureCommand = true;
    SetUpEditWindows();
    g_b8BitMode = false;

    if (m_bAlreadyRunning) OnCancel();  // ends the dialog once this returns
    else MarkTessaryMainWindow(m_hWnd, true);

    SetMainMessageWindow(m_hWnd);
    // A run for one command-line capture takes no hot keys.
    if (!m_bCommandLineOnly) {
        LoadHotKeyFile(m_hWnd);
        InstallHook(m_hWnd, m_bFirstInstance ? 1 : 0);
    }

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
    // What the user chose in earlier runs, read once; nothing stored gives the start values.
    CurrentSettings() = LoadSettings();
    // The depth the user chose last time; nothing stored leaves the start at 24 bits.
    if (CurrentSettings().colorDepth != 24)
        ApplyColorDepthCommand(m_hWnd, DepthCommandOfItem(CurrentSettings().colorDepth));
    m_driver.SetScreenArea(CurrentSettings().bScreenIsPointerMonitor ? ScreenArea::PointerMonitor
                                                                     : ScreenArea::Desktop);
    ShowScreenAreaCheck();

    m_ctlVScroll.ShowScrollBar(FALSE);
    m_ctlHScroll.ShowScrollBar(FALSE);
    m_pane.Subclass(GetDlgItem(IDC_PREVIEW));

    g_hdcCapture.Create(g_hdcScreen);
    m_driver.Attach(this);
    ApplyOptions();

    if (!m_bCommandLineOnly) m_trayIcon.Add(m_hWnd, kTrayIconId, g_uMsgTray, m_hIcon, kMainWindowCaption);
    // Last: the controls that other parts subclass (the preview pane) are theirs by now.
    InstallCopyKey(m_hWnd);
    if (m_bCommandLineOnly && !m_bAlreadyRunning)
        PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(kCommandLineStartCommand, 0), 0);
    // No focus for a run of the command line: focus would make the hidden window the active one.
    return m_bCommandLineOnly ? FALSE : TRUE;
}

void CMainDialog::OnOK() {
    // Enter takes the last capture's rectangle again; before the first capture there is none,
    // and a capture of nothing would count as an image to save.
    m_driver.RepeatCapture();
}

void CMainDialog::OnCancel() {
    PlayClickSound();
    // A request handed over is called off first: its script hears why, and the question below
    // is the user's to answer, not one its boxes take.
    if (HandedOverJob()) CancelCommandLineJob();
    // A GIF still being written is completed first: should it fail, the picture is unsaved again
    // and the question below is asked.
    FinishGifJob();
    ReportFinishedGifJob();
    if (g_lpDib && g_bUnsaved &&
        ShowMessage(MessageOwner::MainWindow, "Save Capture Before Exiting?", "Save?", MB_OKCANCEL, m_hWnd) == IDOK)
        OnSaveFile();
    FinishGifJob();  // and a GIF save started by that question before the program ends
    ReportFinishedGifJob();
    // Ends every edit window's loop, including one running underneath this call; an empty
    // slot posts to this thread.
    for (HWND hwnd : g_hwndEdit) PostMessageA(hwnd, WM_QUIT, 0, 0);
    CDialog::OnCancel();
}

void CMainDialog::OnDestroy() {
    MarkTessaryMainWindow(m_hWnd, false);
    // The edit windows' closing uses their slots and g_hdcScreen: both go after them.
    for (HWND& hwnd : g_hwndEdit) {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        hwnd = nullptr;
    }
    SetEditHost(nullptr);
    g_pEditSlots = nullptr;
    m_editSlots.reset();
    m_driver.Detach();  // its timers, the mouse capture and the mouse hook
    RemoveCopyKey();
    InstallHook(m_hWnd, 0);
    DropCurrentImage();
    m_trayIcon.Remove();

    // DCs first, with their bitmaps, so that no palette is still selected when it is deleted.
    g_hdcCapture.Destroy();
    g_hdcImage.Destroy();
    g_hdcImage2.Destroy();
    g_hdcScreen.Reset();
    g_hbmSplash.Reset();
    g_hPalette.Reset();
    FreeConversionBlocks();

    InvalidateScreen();
    SetMainMessageWindow(nullptr);
}

LRESULT CMainDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g_uMsgTray) OnTrayNotify(lParam);
    if (message == g_uMsgSave) {
        OnSaveFromEdit(wParam == kEditQuickSave);
        return 0;
    }
    if (message == g_uMsgKeyboard) {
        // Keytrap posts the hot key; another program that sends it waits for the answer: let it
        // go before any command runs.
        ReplyMessage(0);
        OnKeyboardCommand(wParam);
        return 0;
    }
    if (message == WM_COPYDATA) return OnCopyData(wParam, lParam) ? TRUE : FALSE;
    if (message == g_uMsgPrint) {  // an edit window's Print (wParam: that window): the current image
        OnPrint(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    if (TakeCopyKey(m_hWnd, message, wParam)) return 0;
    if (message == WM_QUERYNEWPALETTE ||
        (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) != m_hWnd))
        OnPaletteMessage();

    switch (message) {
    case WM_WINDOWPOSCHANGING:
        // Started in the tray: the dialog manager shows a modal dialog when it is created and
        // again when its queue first runs empty; the window stays hidden until shown by us.
        if (m_bStartInTray) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        // A run for the command line never takes the foreground: the window in front is what
        // its "window" captures.
        if (m_bCommandLineOnly) reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOACTIVATE;
        break;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        break;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(m_hIcon);
    case WM_HELP:  // F1, as the system reports it
        OnCommand(ID_HELP, 0, nullptr);
        return TRUE;
    case WM_TIMER:
        OnCaptureTimer(static_cast<UINT>(wParam));
        break;
    case WM_HOTKEY:
        if (static_cast<int>(wParam) == kCommandLineEscapeHotKey) CancelCommandLineJob();
        else m_driver.OnHotKey(static_cast<int>(wParam));
        return 0;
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
        m_driver.OnLButtonDown();
        break;
    case WM_LBUTTONUP:
        m_driver.OnLButtonUp();
        break;
    case WM_DISPLAYCHANGE:
        // Monitors came or went: the desktop itself is read at each use (DesktopRect), the
        // primary's size is kept here.
        MeasureScreen();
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
        OnCaptureCommand(IDC_CAPTURE_SCREEN);
        return true;
    case IDC_CAPTURE_WINDOW:
    case IDM_TRAY_WINDOW:
        OnCaptureCommand(IDC_CAPTURE_WINDOW);
        return true;
    case IDC_SELECT_AREA:
    case IDM_TRAY_AREA:
        OnCaptureCommand(IDC_SELECT_AREA);
        return true;
    case IDC_ABOUT:
    case IDM_TRAY_ABOUT:
        ShowAboutBox();
        return true;
    case IDM_TRAY_RESTORE:
        OnTrayRestore();
        return true;
    case IDM_TRAY_QUIT:
        OnCancel();
        return true;
    case IDM_LEGAL:
        ShowLegalNotices();
        return true;
    case IDM_HELP:
    case ID_HELP:  // the standard Help command opens the same help as the menu
        ShowHelpContents(m_hWnd);
        return true;
    case IDC_SAVE_FILE:
        OnSaveFile();
        return true;
    case IDM_QUICK_SAVE:
        OnQuickSave();
        return true;
    case IDM_DELAY_NONE:
    case IDM_DELAY_3:
    case IDM_DELAY_5:
    case IDM_DELAY_10:
        OnDelay(nID);
        return true;
    case IDM_INCLUDE_POINTER:
        OnIncludePointer();
        return true;
    case IDC_OPEN:
        RunOpenCommand(m_hWnd);
        return true;
    case IDC_PRINT:
        OnPrint();
        return true;
    case IDC_EDIT:
        OnEdit();
        return true;
    case IDM_CUSTOMIZE_HOTKEYS:
        OnCustomizeHotKeys();
        return true;
    case IDM_DEPTH_4:
    case IDM_DEPTH_8:
    case IDM_DEPTH_16:
    case IDM_DEPTH_24:
        ChooseColorDepth(m_hWnd, nID);
        return true;
    case IDM_SCREEN_DESKTOP:
    case IDM_SCREEN_POINTER_MONITOR:
        OnScreenArea(nID == IDM_SCREEN_POINTER_MONITOR);
        return true;
    case kGifJobDoneCommand:  // posted by the GIF job when its file is written
        if (OnGifJobDone()) {
            if (!m_quickSaveGif.empty()) ShowSavedTip(m_quickSaveGif);
        } else if (!m_quickSaveGif.empty()) {
            m_trayIcon.SetTip(kMainWindowCaption);  // as for a quick save that wrote nothing
        }
        m_quickSaveGif.clear();
        return true;
    case kCommandLineStartCommand:
        StartCommandLineJob();
        return true;
    case kCommandLineImageCommand:
        OnCommandLineImage();
        return true;
    default:
        return CDialog::OnCommand(nID, nCode, hwndControl);
    }
}

void CMainDialog::OnKeyboardCommand(WPARAM nButton) {
    switch (nButton) {
    case IDC_CAPTURE_WINDOW:
    case IDC_CAPTURE_SCREEN:
    case IDC_SELECT_AREA: OnCaptureCommand(nButton); break;
    case IDC_EDIT:
        ShowWindow(SW_RESTORE);
        ::ShowWindow(g_hwndEdit[g_iCurEdit], SW_RESTORE);
        OnEdit();
        break;
    default: break;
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
        const CMenuOwner menu(LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDM_TRAY)));
        if (!menu) break;
        SetForegroundWindow(m_hWnd);
        TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTALIGN, pt.x, pt.y, 0, m_hWnd, nullptr);
        // Without a message after it, a tray menu may not close when the user clicks elsewhere.
        PostMessageA(m_hWnd, WM_NULL, 0, 0);
        break;
    }
    default:
        break;
    }
}

void CMainDialog::OnPaletteMessage() {
    UINT tracked = GDI_ERROR, shown = GDI_ERROR;
    if (g_bWindowCapture && g_hwndTarget && g_bPaletteDevice) {
        CWindowDcOwner target(g_hwndTarget, CWindowDcOwner::Client);
        tracked = RealizeImagePalette(target, FALSE);
    }
    if (g_bPaletteDevice) {
        CDcOwner display = CDcOwner::Display();
        shown = RealizeImagePalette(display, TRUE);
    }
    if (tracked != 0 || shown != 0) InvalidateScreen();
}

void CMainDialog::OnSysCommand(UINT nID, LPARAM) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    }
}

void CMainDialog::OnTrayRestore() { ShowWindow(SW_RESTORE); }

void CMainDialog::OnCaptureCommand(WPARAM nButton) {
    // A command-line job's capture is under way (its area waits for clicks, its count runs):
    // a capture of the user's would take its place.
    if (m_job.bActive) {
        MessageBeep(MB_OK);
        return;
    }
    // A new capture: the image no longer comes from a stretched edit image.
    DropResizeTarget();
    switch (nButton) {
    case IDC_CAPTURE_SCREEN: m_driver.OnCaptureScreen(); break;
    case IDC_CAPTURE_WINDOW: m_driver.OnCaptureWindow(); break;
    case IDC_SELECT_AREA: m_driver.OnSelectArea(); break;
    default: break;
    }
}

CaptureRequest CMainDialog::CaptureRequestNow() const {
    CaptureRequest request;
    request.b8BitMode = g_b8BitMode;
    request.bSlotResized = CurrentEditSlotResized();
    request.bImageResized = g_bResizedImage;
    request.cxResized = g_cxResized;
    request.cyResized = g_cyResized;
    return request;
}

void CMainDialog::OnSaveFile() { RunSaveCommand(m_hWnd); }

void CMainDialog::OnQuickSave() {
    bool bWrittenLater = false;
    const std::wstring path = RunQuickSave(m_hWnd, &bWrittenLater);
    if (path.empty()) {
        // Nothing written: the tip no longer names an earlier save, which would read as this one.
        m_trayIcon.SetTip(kMainWindowCaption);
        return;
    }
    if (bWrittenLater) {
        m_quickSaveGif = path;  // the tip waits for the job's end
        return;
    }
    ShowSavedTip(path);
}

void CMainDialog::ShowSavedTip(const std::wstring& path) {
    // Where it went, where the user can look without a box in the way (the tip is the code
    // page's: a character it lacks shows as a question mark).
    const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    char shown[64] = "";
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, shown, sizeof shown - 1, nullptr, nullptr);
    m_trayIcon.SetTip((std::string("Tessary: saved ") + shown).c_str());
}

HWND CMainDialog::MainWindow() const { return m_hWnd; }

// While a command-line job runs, the capture's hides take the windows out of its picture and
// its restores wait: the job's end puts every window back as it was (PutBackWindowsAfterJob).
void CMainDialog::HideEditWindows() {
    for (HWND hwnd : g_hwndEdit) {
        if (!IsWindow(hwnd)) continue;
        if (m_job.bActive) HideForJob(hwnd);
        else ::ShowWindow(hwnd, SW_HIDE);
    }
}

void CMainDialog::RestoreEditWindows() {
    if (m_job.bActive) return;
    for (HWND hwnd : g_hwndEdit)
        if (IsWindow(hwnd)) ::ShowWindow(hwnd, SW_RESTORE);
}

void CMainDialog::ShowMainWindow(int nCmdShow) {
    if (m_bCommandLineOnly) return;
    if (m_job.bActive) {
        if (nCmdShow == SW_HIDE || nCmdShow == SW_SHOWMINIMIZED) HideForJob(m_hWnd);
        return;
    }
    ShowWindow(nCmdShow);
}

void CMainDialog::SetMouseHook(bool bInstall) {
    InstallMouseHook(m_hWnd, bInstall ? 1 : 0);
    // The area's clicks count from here: the script's user is told to click now.
    if (bInstall && m_job.bActive && !m_job.bPrompted && m_job.request.capture == CommandLineCapture::Area) {
        m_job.bPrompted = true;
        if (m_job.hwndAsker) AnswerHandedOverRequest(m_job.hwndAsker, m_hWnd, kHandOverReady, kAreaPromptText);
        else WriteStdLine(StdStream::Output, kAreaPromptText);
    }
}

void CMainDialog::PlayClick() { PlayClickSound(); }

void CMainDialog::OnScreenArea(bool bPointerMonitor) {
    CurrentSettings().bScreenIsPointerMonitor = bPointerMonitor;
    m_driver.SetScreenArea(bPointerMonitor ? ScreenArea::PointerMonitor : ScreenArea::Desktop);
    ShowScreenAreaCheck();
    StoreSettings(m_hWnd);
}

void CMainDialog::ShowScreenAreaCheck() {
    HMENU menu = GetMenu(m_hWnd);
    const bool pointer = CurrentSettings().bScreenIsPointerMonitor;
    CheckMenuItem(menu, IDM_SCREEN_DESKTOP, MF_BYCOMMAND | (pointer ? MF_UNCHECKED : MF_CHECKED));
    CheckMenuItem(menu, IDM_SCREEN_POINTER_MONITOR, MF_BYCOMMAND | (pointer ? MF_CHECKED : MF_UNCHECKED));
}

void CMainDialog::OnCaptureStarted() { DrawPreview(); }

void CMainDialog::OnImageTaken() {
    g_bStartSplash = false;
    g_bUnsaved = true;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CMainDialog::OnFatalFailure(bool bAlsoEditWindow) {
    if (m_job.bActive) FinishCommandLineJob(kExitFailed, JobFailureText("there is not enough memory for the capture"));
    DestroyWindow(m_hWnd);
    if (bAlsoEditWindow && IsWindow(g_hwndEdit[g_iCurEdit])) DestroyWindow(g_hwndEdit[g_iCurEdit]);
}

bool CMainDialog::RunOpenDialog(std::string* path) { return ChooseBmpFile(path); }

void CMainDialog::CheckDepth(int depth) { SetDepthCheckMarks(m_hWnd, DepthCommandOfItem(depth)); }

void CMainDialog::EndWindowCapture() { m_driver.EndWindowCapture(); }

void CMainDialog::OnImageHandedOver() {
    g_bStartSplash = false;
    g_bUnsaved = true;
    m_driver.DropAreaAndScreenCapture();
}

void CMainDialog::EnterEightBitMode() { g_b8BitMode = true; }

void CMainDialog::RequestSave() { PostMessageA(m_hWnd, g_uMsgSave, 0, 0); }

void CMainDialog::RequestQuickSave() { PostMessageA(m_hWnd, g_uMsgSave, kEditQuickSave, 0); }

void CMainDialog::RequestPrint(HWND hwndFrom) {
    PostMessageA(m_hWnd, g_uMsgPrint, reinterpret_cast<WPARAM>(hwndFrom), 0);
}

void CMainDialog::RequestRepaint() { PostMessageA(m_hWnd, WM_PAINT, 0, 0); }

void CMainDialog::RestartScreenTimer(UINT elapse) { m_driver.RestartScreenTimer(elapse); }

void CMainDialog::StopWindowTracking() { m_driver.StopWindowTracking(); }

void CMainDialog::ShowCountdown(int nSecondsLeft) {
    if (nSecondsLeft <= 0) {
        m_countdown.Hide();
        m_trayIcon.SetTip(kMainWindowCaption);
        return;
    }
    m_countdown.Show(nSecondsLeft);
    const std::string tip = "Tessary: capture in " + std::to_string(nSecondsLeft) + " s (Esc cancels)";
    m_trayIcon.SetTip(tip.c_str());
}

namespace {
struct DelayItem {
    UINT id;
    int seconds;
};
const DelayItem kDelayItems[] = {{IDM_DELAY_NONE, 0}, {IDM_DELAY_3, 3}, {IDM_DELAY_5, 5}, {IDM_DELAY_10, 10}};
}  // namespace

void CMainDialog::ApplyOptions() {
    const Settings& settings = CurrentSettings();
    HMENU menu = GetMenu(m_hWnd);
    for (const DelayItem& item : kDelayItems)
        CheckMenuItem(menu, item.id, MF_BYCOMMAND | (item.seconds == settings.delaySeconds ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, IDM_INCLUDE_POINTER, MF_BYCOMMAND | (settings.includePointer ? MF_CHECKED : MF_UNCHECKED));
    m_driver.SetDelay(settings.delaySeconds);
    m_driver.SetIncludePointer(settings.includePointer);
}

void CMainDialog::OnDelay(UINT id) {
    for (const DelayItem& item : kDelayItems)
        if (item.id == id) CurrentSettings().delaySeconds = item.seconds;
    ApplyOptions();
    StoreSettings(m_hWnd);
}

void CMainDialog::OnIncludePointer() {
    CurrentSettings().includePointer = !CurrentSettings().includePointer;
    ApplyOptions();
    StoreSettings(m_hWnd);
}
