// Keytrap.dll: loaded into the program at its start, and by the window system into every
// process that receives keyboard or mouse input while one of the hooks is installed. Its data
// is private to each process; only registered messages, windows found by caption and the
// hot-key file are common to all. Since it runs inside other programs it carries no program
// code: no framework, no message box, no heap memory per event, no C++ run time.

#include "hooklib/Keytrap.h"

#include "base/MainWindowFind.h"
#include "base/WindowNames.h"
#include "hooklib/KeyMatch.h"
#include "hotkeys/HotKeyFileWin.h"

namespace {

HotKeys s_hkSavedRecords[kHotKeyKinds];

}  // namespace

// Globals are defined in the order in which the library sets them up at load.
HotKeys g_hkWork[kHotKeyKinds];
HotKeys* g_phkSaved[kHotKeyKinds] = {&s_hkSavedRecords[0], &s_hkSavedRecords[1],
                                     &s_hkSavedRecords[2], &s_hkSavedRecords[3]};
BYTE g_bKeyDialogOpen = 0;
UINT g_uMsgKeyboard = RegisterWindowMessageA(kMsgNameKeyboard);
UINT g_uMsgLButtonDown = RegisterWindowMessageA(kMsgNameLButtonDown);
UINT g_uMsgLButtonUp = RegisterWindowMessageA(kMsgNameLButtonUp);
HHOOK g_hKeyboardHook = nullptr;
int g_bKeyboardHooked = 0;
HHOOK g_hMouseHook = nullptr;
int g_bMouseHooked = 0;
HINSTANCE g_hInstLib = nullptr;

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_bMouseHooked = 0;
        g_bKeyboardHooked = 0;
        // The module handle that both hooks are installed with.
        g_hInstLib = hInstance;
    }
    return TRUE;
}

namespace {

class CurrentKeyStates : public KeyStates {
public:
    bool IsDown(uint16_t virtualKey) const override { return GetKeyState(virtualKey) < 0; }
};

void RefreshWorkRecords() {
    for (int i = 0; i < kHotKeyKinds; ++i) g_hkWork[i] = *g_phkSaved[i];
}

// The hook runs inside the program the user is typing in, and a plain send would hold that
// program until Tessary answers, which takes seconds while Tessary is busy (a large Open). The
// key dialogs need their keys sent, not posted: a posted WM_KEYDOWN would reach a key dialog
// through its message loop as a keystroke of its own (Enter there is OK). So the send to them
// has a bound, and a key that a dialog does not take within it may be lost; a key dialog is up
// only while Tessary waits for keys, and it takes them at once. Within Tessary's own thread the
// window is called directly.
constexpr UINT kSendBoundMs = 300;

void SendBounded(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendBoundMs, &result);
}

}  // namespace

extern "C" {

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    const WPARAM key = LOWORD(wParam);
    HWND hwndMain = FindTessaryMainWindow();
    HWND keyDialogs[kKeyDialogCount];
    for (int i = 0; i < kKeyDialogCount; ++i) keyDialogs[i] = FindWindowA(kDialogClassName, kKeyDialogCaptions[i]);
    if (code < 0) return CallNextHookEx(g_hKeyboardHook, code, key, lParam);

    bool anyDialog = false;
    for (HWND dialog : keyDialogs) {
        if (dialog && IsWindow(dialog)) {
            anyDialog = true;
            g_bKeyDialogOpen = 1;
            SendBounded(dialog, WM_KEYDOWN, key, lParam);
        }
    }
    if (!anyDialog) g_bKeyDialogOpen = 0;

    RefreshWorkRecords();
    // Outside the program's process nobody hands the keys over: the file is the channel. It is
    // read straight into the working records (ReadDataHK's cluster would be a heap block per
    // keystroke).
    if (g_hkWork[HK_SCREEN - 1].m_nCount == 0) ReadHotKeyFileWin(g_hkWork);

    if (!g_bKeyDialogOpen && hwndMain) {
        // Without the main window there is nobody to tell; SetFocus(NULL) would only take the
        // keyboard away from the program the user is typing in.
        int ids[kHotKeyKinds];
        int n = MatchHotKeys(g_hkWork, CurrentKeyStates(), ids);
        for (int i = 0; i < n; ++i) {
            SetFocus(hwndMain);
            // Posted: the main window wants no answer but runs the command, so the program typed
            // in goes on at once, and a busy Tessary takes the hot key as soon as it is free (a
            // send that gave up would lose it).
            PostMessageA(hwndMain, g_uMsgKeyboard, static_cast<WPARAM>(ids[i]), 0);
        }
    }
    return CallNextHookEx(g_hKeyboardHook, code, key, lParam);
}

LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam) {
    const WPARAM message = LOWORD(wParam);
    HWND hwndMain = FindTessaryMainWindow();
    if (code < 0) return CallNextHookEx(g_hMouseHook, code, message, lParam);
    // A post to a null window would land in the hooked thread's own queue.
    if (UINT post = MouseHookPost(static_cast<unsigned>(message))) {
        if (hwndMain) PostMessageA(hwndMain, post, 0, 0);
    }
    return 1;  // swallowed: the click is the capture's, not the window's under the cursor
}

}  // extern "C"

namespace {

// Both install calls: 1 when installed, the removal's result when removed, 0 when already in
// the requested state or refused.
int SetHook(int idHook, HOOKPROC proc, HHOOK& hook, int& hooked, int bInstall) {
    if (bInstall == hooked) return 0;
    if (bInstall) {
        HHOOK installed = SetWindowsHookExA(idHook, proc, g_hInstLib, 0);
        if (!installed) return 0;
        hook = installed;
        hooked = 1;
        return 1;
    }
    int result = UnhookWindowsHookEx(hook);
    hook = nullptr;
    hooked = 0;
    return result;
}

}  // namespace

extern "C" {

// The window handle plays no part: the hooks find the main window by class, caption and its mark.
int WINAPI InstallHook(HWND, int bInstall) {
    return SetHook(WH_KEYBOARD, KeyboardHook, g_hKeyboardHook, g_bKeyboardHooked, bInstall);
}

int WINAPI InstallMouseHook(HWND, int bInstall) {
    return SetHook(WH_MOUSE, MouseHook, g_hMouseHook, g_bMouseHooked, bInstall);
}

int WINAPI ReadData(HotKeys* pKeys, int nType) {
    RefreshWorkRecords();
    if (pKeys && nType >= HK_SCREEN && nType <= HK_EDIT) {
        g_hkWork[nType - 1] = *pKeys;
        *g_phkSaved[nType - 1] = *pKeys;
    }
    return 1;
}

HotKeysCluster* WINAPI ReadDataHK() { return ReadHotKeyCluster(); }

}  // extern "C"
