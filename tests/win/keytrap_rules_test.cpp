// Keytrap's rules inside the process that hands it the hot keys (as the program does), shown
// by calling its hook procedures directly with key states set for this thread: what ReadData
// changes, when the file is read again, empty records, negative hook codes, and the order in
// which open key dialogs receive a key.
#include "base/MainWindowFind.h"
#include "base/WindowNames.h"
#include "hooklib/Keytrap.h"
#include "hotkeys/HotKeyFileWin.h"

#include "tests/support/WinWait.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr WORD CTRL = VK_CONTROL, SHIFT = VK_SHIFT;

struct Seen {
    std::string window;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Seen> g_seen;
const UINT g_uKeyboard = RegisterWindowMessageA("WM_MYKEYBOARD");

INT_PTR CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == g_uKeyboard || msg == WM_KEYDOWN || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
        char caption[64] = "";
        GetWindowTextA(hwnd, caption, sizeof caption);
        g_seen.push_back({caption, msg, wParam, lParam});
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

// A hidden dialog (class "#32770") with the caption by which Keytrap finds its windows.
HWND CreateRecordingDialog(const char* caption) {
    alignas(4) WORD buffer[128] = {};
    auto* tmpl = reinterpret_cast<DLGTEMPLATE*>(buffer);
    tmpl->style = WS_POPUP | WS_CAPTION;
    tmpl->cx = 100;
    tmpl->cy = 40;
    WORD* p = reinterpret_cast<WORD*>(tmpl + 1);
    *p++ = 0;  // no menu
    *p++ = 0;  // the dialog class
    for (const char* c = caption; *c; ++c) *p++ = static_cast<WORD>(static_cast<unsigned char>(*c));
    HWND hwnd = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), tmpl, nullptr, RecordingProc, 0);
    // A stand-in for the main window carries its mark, as the real one does.
    if (hwnd && std::string(caption) == kMainWindowCaption) MarkTessaryMainWindow(hwnd, true);
    return hwnd;
}

// This thread's key states, as GetKeyState reads them in the hook.
void Hold(std::initializer_list<WORD> keys) {
    BYTE state[256] = {};
    for (WORD k : keys) state[k & 0xFF] = 0x80;
    SetKeyboardState(state);
}

// One keyboard event as the window system reports it to the hook; the commands it gave. A hot
// key is posted: it is seen once this thread takes its messages.
std::vector<WPARAM> KeyEvent(WORD key, int code = HC_ACTION) {
    g_seen.clear();
    KeyboardHook(code, key, 1);
    PumpMessages();
    std::vector<WPARAM> ids;
    for (const Seen& s : g_seen)
        if (s.msg == g_uKeyboard) ids.push_back(s.wParam);
    return ids;
}

std::vector<WPARAM> With(std::initializer_list<WORD> keys) {
    Hold(keys);
    std::vector<WPARAM> ids = KeyEvent(*(keys.end() - 1));
    Hold({});
    return ids;
}

class KeytrapInTheProgramsProcess : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = HotKeyFilePathWin();
        DeleteFileA(path_.c_str());
        HotKeysCluster* cluster = ReadDataHK();  // creates the file with the defaults
        ASSERT_NE(nullptr, cluster);
        GlobalFree(cluster);
        HandOverDefaults();
        main_ = CreateRecordingDialog("Tessary");
        ASSERT_NE(nullptr, main_);
        ASSERT_EQ(std::vector<WPARAM>{1022}, With({CTRL, SHIFT, VK_F12})) << "the defaults match";
    }
    void TearDown() override {
        Hold({});
        for (HWND hwnd : dialogs_) DestroyWindow(hwnd);
        DestroyWindow(main_);
        HandOverDefaults();
        DeleteFileA(path_.c_str());
    }
    static void HandOverDefaults() {
        for (int kind = HK_SCREEN; kind <= HK_EDIT; ++kind) {
            HotKeys keys = DefaultHotKeys(kind);
            ReadData(&keys, kind);
        }
    }
    HWND KeyDialog(const char* caption) {
        HWND hwnd = CreateRecordingDialog(caption);
        dialogs_.push_back(hwnd);
        return hwnd;
    }

    std::string path_;
    HWND main_ = nullptr;
    std::vector<HWND> dialogs_;
};

}  // namespace

TEST_F(KeytrapInTheProgramsProcess, ReadDataChangesTheRecordThatTheHookMatchesFromThenOn) {
    HotKeys screen(CTRL, SHIFT, VK_F5, 3);
    ASSERT_EQ(1, ReadData(&screen, HK_SCREEN));
    // Every event rebuilds the working records from the saved ones: only a saved record counts.
    EXPECT_EQ(std::vector<WPARAM>{1022}, With({CTRL, SHIFT, VK_F5}));
    EXPECT_EQ(std::vector<WPARAM>{1022}, With({CTRL, SHIFT, VK_F5})) << "and at the next event";
    EXPECT_TRUE(With({CTRL, SHIFT, VK_F12}).empty()) << "the file's screen keys are not read here";
    EXPECT_EQ(std::vector<WPARAM>{1021}, With({CTRL, SHIFT, VK_F11})) << "the other kinds kept theirs";
}

TEST_F(KeytrapInTheProgramsProcess, ReadDataWithAnotherTypeChangesNoKind) {
    for (int type : {0, 5, -1, 100}) {
        SCOPED_TRACE(type);
        HotKeys keys('Q', 0, 0, 1);
        EXPECT_EQ(1, ReadData(&keys, type));
        EXPECT_TRUE(With({'Q'}).empty());
        const WORD last[4] = {VK_F12, VK_F11, VK_F9, VK_F10};
        const WPARAM ids[4] = {1022, 1021, 1046, 1051};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(std::vector<WPARAM>{ids[i]}, With({CTRL, SHIFT, last[i]})) << ids[i];
    }
}

TEST_F(KeytrapInTheProgramsProcess, FileIsReadAgainOnlyWhileTheSavedScreenRecordIsEmpty) {
    ASSERT_TRUE(WriteHotKeyKind(path_, HK_AREA, HotKeys(CTRL, VK_F7, 0, 2), "CTRL+F7"));
    EXPECT_TRUE(With({CTRL, VK_F7}).empty()) << "a screen record is saved: the file is not read";
    EXPECT_EQ(std::vector<WPARAM>{1046}, With({CTRL, SHIFT, VK_F9})) << "the saved area keys";

    HotKeys empty;
    ReadData(&empty, HK_SCREEN);
    EXPECT_EQ(std::vector<WPARAM>{1046}, With({CTRL, VK_F7})) << "no screen record: the file's keys";
    EXPECT_TRUE(With({CTRL, SHIFT, VK_F9}).empty());
    EXPECT_EQ(std::vector<WPARAM>{1022}, With({CTRL, SHIFT, VK_F12})) << "the file's screen keys";
}

TEST_F(KeytrapInTheProgramsProcess, EmptyWindowAreaOrEditRecordNeverMatches) {
    struct Case { int kind; WORD last; } cases[] = {{HK_WINDOW, VK_F11}, {HK_AREA, VK_F9}, {HK_EDIT, VK_F10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (int count : {0, 4}) {
            HotKeys keys(CTRL, SHIFT, c.last, count);
            ReadData(&keys, c.kind);
            // The file still holds the kind's default with count 3; it is not read for this.
            EXPECT_TRUE(With({CTRL, SHIFT, c.last}).empty()) << "count " << count;
        }
        HotKeys back = DefaultHotKeys(c.kind);
        ReadData(&back, c.kind);
    }
}

TEST_F(KeytrapInTheProgramsProcess, NegativeCodeIsPassedOnWithoutKeysOrCommands) {
    HWND screenKeys = KeyDialog("Screen Keys");
    Hold({CTRL, SHIFT, VK_F12});
    EXPECT_TRUE(KeyEvent('A', -1).empty());
    EXPECT_TRUE(g_seen.empty()) << "no key for the open key dialog, no command";
    DestroyWindow(screenKeys);
    EXPECT_TRUE(KeyEvent(VK_F12, -1).empty()) << "no command for a held combination";
    EXPECT_EQ(std::vector<WPARAM>{1022}, KeyEvent(VK_F12, HC_ACTION)) << "the same event with a valid code";
    Hold({});

    MOUSEHOOKSTRUCT mouse = {};
    g_seen.clear();
    EXPECT_EQ(0, MouseHook(-1, WM_LBUTTONDOWN, reinterpret_cast<LPARAM>(&mouse)))
        << "the next hook's answer (none here), not the 1 that swallows the message";
    PumpMessages();
    EXPECT_TRUE(g_seen.empty()) << "no click posted";
    EXPECT_EQ(1, MouseHook(HC_ACTION, WM_LBUTTONDOWN, reinterpret_cast<LPARAM>(&mouse)));
    PumpMessages();
    ASSERT_EQ(1u, g_seen.size());
    EXPECT_EQ(static_cast<UINT>(WM_LBUTTONDOWN), g_seen[0].msg);
}

TEST_F(KeytrapInTheProgramsProcess, EveryOpenKeyDialogGetsTheKeyWindowDialogFirst) {
    // Made in the opposite order, so that neither creation nor z-order decides.
    for (const char* caption : {"Edit Keys", "Area Keys", "Screen Keys", "Window Keys"}) ASSERT_NE(nullptr, KeyDialog(caption));
    Hold({CTRL, SHIFT, VK_F12});
    g_seen.clear();
    KeyboardHook(HC_ACTION, 'A', 0x001E0001);
    Hold({});
    PumpMessages();  // a hot key would be posted
    const char* const expected[] = {"Window Keys", "Screen Keys", "Area Keys", "Edit Keys"};
    ASSERT_EQ(4u, g_seen.size()) << "one WM_KEYDOWN each and no command";
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i], g_seen[i].window) << i;
        EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), g_seen[i].msg);
        EXPECT_EQ(static_cast<WPARAM>('A'), g_seen[i].wParam);
        EXPECT_EQ(0x001E0001, g_seen[i].lParam);
    }
}

namespace {

// A window with one of Tessary's captions on a thread of its own that stops taking messages
// (as Tessary's thread does while it opens a large file) until it is released; then it takes
// what came meanwhile and counts the hot keys among it. One captioned "Tessary" carries the main
// window's mark.
class StalledWindow {
public:
    explicit StalledWindow(const char* caption) : m_caption(caption) {
        m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~StalledWindow() {
        Release();
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
        CloseHandle(m_release);
        CloseHandle(m_ready);
    }
    bool Ready() const { return WaitForSingleObject(m_ready, 10000) == WAIT_OBJECT_0 && m_hwnd; }
    void Release() { SetEvent(m_release); }
    // Released and ended: the hot keys it took, by command id.
    std::vector<WPARAM> Finish() {
        Release();
        WaitForSingleObject(m_thread, 10000);
        return m_hotKeys;
    }

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_INITDIALOG) {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
            return TRUE;
        }
        auto* w = reinterpret_cast<StalledWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (w && msg == g_uKeyboard) {
            w->m_hotKeys.push_back(wParam);
            return TRUE;
        }
        return FALSE;
    }
    static DWORD WINAPI Run(void* self) {
        auto* w = static_cast<StalledWindow*>(self);
        alignas(4) WORD buffer[128] = {};
        auto* tmpl = reinterpret_cast<DLGTEMPLATE*>(buffer);
        tmpl->style = WS_POPUP | WS_CAPTION;
        tmpl->cx = 100;
        tmpl->cy = 40;
        WORD* p = reinterpret_cast<WORD*>(tmpl + 1);
        p += 2;  // no menu, the dialog class
        for (const char* c = w->m_caption; *c; ++c) *p++ = static_cast<WORD>(static_cast<unsigned char>(*c));
        w->m_hwnd = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), tmpl, nullptr, Proc, reinterpret_cast<LPARAM>(w));
        if (std::string(w->m_caption) == kMainWindowCaption) MarkTessaryMainWindow(w->m_hwnd, true);
        SetEvent(w->m_ready);
        WaitForSingleObject(w->m_release, INFINITE);  // no message is taken meanwhile
        PumpMessages();
        DestroyWindow(w->m_hwnd);
        return 0;
    }

    const char* m_caption;
    HANDLE m_ready, m_release, m_thread;
    HWND m_hwnd = nullptr;
    std::vector<WPARAM> m_hotKeys;
};

// One keyboard event given to the hook on a thread of its own (the program the user types in),
// with the keys held there.
struct HookCall {
    WORD key;
    std::vector<WORD> held;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    static DWORD WINAPI Run(void* self) {
        auto* call = static_cast<HookCall*>(self);
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread's input state
        BYTE state[256] = {};
        for (WORD k : call->held) state[k & 0xFF] = 0x80;
        SetKeyboardState(state);
        KeyboardHook(HC_ACTION, call->key, 1);
        SetEvent(call->done);
        return 0;
    }
};

}  // namespace

TEST_F(KeytrapInTheProgramsProcess, AStalledWindowHoldsTheTypingProgramOnlyBriefly) {
    struct Case {
        const char* caption;
        WORD key;
        std::vector<WORD> held;
        bool hotKeyTaken;  // once, when the window is free again
    } cases[] = {
        {"Tessary", VK_F12, {CTRL, SHIFT, VK_F12}, true},  // a hot key for a busy main window
        {"Screen Keys", 'A', {}, false},                     // a key for a busy key dialog
    };
    DestroyWindow(main_);  // the stalled window is the only one with the caption
    main_ = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        StalledWindow stalled(c.caption);
        ASSERT_TRUE(stalled.Ready());
        HookCall call{c.key, c.held};
        HANDLE thread = CreateThread(nullptr, 0, HookCall::Run, &call, 0, nullptr);
        ASSERT_NE(nullptr, thread);
        // Far longer than the hook may wait, far shorter than the stall, which lasts until
        // the window is released below.
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(call.done, 5000))
            << "the hook returns while the window still stalls";
        const std::vector<WPARAM> taken = stalled.Finish();
        if (c.hotKeyTaken) EXPECT_EQ(std::vector<WPARAM>{1022}, taken) << "the hot key waited for the window";
        WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
        CloseHandle(call.done);
    }
}
