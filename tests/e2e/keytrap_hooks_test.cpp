// The hooks as a user meets them: keys pressed and mouse clicks made while another program of
// ours has the focus reach the window captioned "Tessary" through Keytrap, which the window
// system runs inside that other program.
#include "hooklib/Keytrap.h"
#include "app/HotKeyStartup.h"
#include "hotkeys/HotKeyFileWin.h"

#include "tests/support/WinInput.h"
#include "tests/support/WinWait.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using tessary_e2e::SendKey;
using tessary_e2e::SendMouse;

const UINT kAskKeyDowns = WM_APP + 1;
const UINT kAskKeyUps = WM_APP + 2;
const UINT kAskMouse = WM_APP + 3;
const UINT kQuit = WM_APP + 5;
const UINT kTakeFocus = WM_APP + 6;

struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool fromOtherThread;
};

// A dialog (class "#32770") that records the messages it is given.
struct RecordingDialog {
    HWND hwnd = nullptr;
    std::vector<Seen> seen;
    UINT keyboardMessage = RegisterWindowMessageA("WM_MYKEYBOARD");

    std::vector<WPARAM> Commands() const {
        std::vector<WPARAM> ids;
        for (const Seen& s : seen)
            if (s.msg == keyboardMessage) ids.push_back(s.wParam);
        return ids;
    }
    std::vector<const Seen*> Of(UINT msg) const {
        std::vector<const Seen*> out;
        for (const Seen& s : seen)
            if (s.msg == msg) out.push_back(&s);
        return out;
    }
};

INT_PTR CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
        return TRUE;
    }
    auto* dialog = reinterpret_cast<RecordingDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!dialog) return FALSE;
    if (msg == dialog->keyboardMessage || msg == WM_KEYDOWN || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
        bool other = (InSendMessageEx(nullptr) & ISMEX_SEND) != 0;
        dialog->seen.push_back({msg, wParam, lParam, other});
        if (msg == dialog->keyboardMessage) ReplyMessage(0);
        return TRUE;
    }
    return FALSE;
}

// An empty, hidden dialog template with the given caption.
bool CreateRecordingDialog(RecordingDialog& dialog, const char* caption) {
    alignas(4) WORD buffer[128] = {};
    auto* tmpl = reinterpret_cast<DLGTEMPLATE*>(buffer);
    tmpl->style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    tmpl->cdit = 0;
    tmpl->cx = 120;
    tmpl->cy = 60;
    WORD* p = reinterpret_cast<WORD*>(tmpl + 1);
    *p++ = 0;  // no menu
    *p++ = 0;  // the dialog class
    for (const char* c = caption; *c; ++c) *p++ = static_cast<WORD>(static_cast<unsigned char>(*c));
    *p++ = 0;
    dialog.hwnd = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), tmpl, nullptr, RecordingProc,
                                             reinterpret_cast<LPARAM>(&dialog));
    return dialog.hwnd != nullptr;
}

class HooksInAnotherProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DeleteFileA(HotKeyFilePathWin().c_str());
        ASSERT_TRUE(CreateRecordingDialog(main_, "Tessary"));
        LoadHotKeyFile(main_.hwnd);
        ASSERT_EQ(1, InstallHook(main_.hwnd, 1));

        std::string exe = ProgramFolder() + "\\focus_target.exe";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        ASSERT_TRUE(CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &target_));
        ASSERT_TRUE(WaitFor([] { return (targetWindow_ = FindWindowA("TessaryFocusTarget", "Focus Target")) != nullptr; }));
        ASSERT_TRUE(WaitFor([] { return SendMessageA(targetWindow_, kTakeFocus, 0, 0) != 0; }));
    }

    static void TearDownTestSuite() {
        InstallMouseHook(main_.hwnd, 0);
        InstallHook(main_.hwnd, 0);
        if (targetWindow_) PostMessageA(targetWindow_, kQuit, 0, 0);
        if (target_.hProcess) {
            WaitForSingleObject(target_.hProcess, 10000);
            CloseHandle(target_.hProcess);
            CloseHandle(target_.hThread);
        }
        DestroyWindow(main_.hwnd);
        // Leave the file with its defaults for whoever comes next.
        DeleteFileA(HotKeyFilePathWin().c_str());
    }

    void SetUp() override {
        ASSERT_TRUE(WaitFor([] { return SendMessageA(targetWindow_, kTakeFocus, 0, 0) != 0; }));
        main_.seen.clear();
    }

    static LRESULT Ask(UINT question, WPARAM wParam = 0) { return SendMessageA(targetWindow_, question, wParam, 0); }

    // Presses the keys in order and releases them in reverse, then waits until the focused
    // program has had the last release (its hook has run by then for every event).
    static bool Press(std::initializer_list<WORD> keys) {
        WORD first = *keys.begin();
        LRESULT upsBefore = Ask(kAskKeyUps, first);
        for (WORD k : keys) SendKey(k, false);
        for (auto it = keys.end(); it != keys.begin();) SendKey(*--it, true);
        return WaitFor([&] { return Ask(kAskKeyUps, first) > upsBefore; });
    }

    static RecordingDialog main_;
    static PROCESS_INFORMATION target_;
    static HWND targetWindow_;
};

RecordingDialog HooksInAnotherProcess::main_;
PROCESS_INFORMATION HooksInAnotherProcess::target_;
HWND HooksInAnotherProcess::targetWindow_;

}  // namespace

TEST_F(HooksInAnotherProcess, StartUpLoadCreatedTheDefaultFile) {
    HANDLE file = CreateFileA(HotKeyFilePathWin().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(248u, GetFileSize(file, nullptr));
    CloseHandle(file);
}

TEST_F(HooksInAnotherProcess, DefaultCombinationsSendTheirButtons) {
    struct Case { WORD key; WPARAM id; } cases[] = {
        {VK_F12, 1022}, {VK_F11, 1021}, {VK_F9, 1046},
        // F10 works because the focused window keeps F10 to itself: a window that gives it to
        // DefWindowProc enters menu mode, which clears the key states before the release.
        {VK_F10, 1051},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        main_.seen.clear();
        LRESULT downsBefore = Ask(kAskKeyDowns, c.key);
        ASSERT_TRUE(Press({VK_CONTROL, VK_SHIFT, c.key}));
        std::vector<WPARAM> ids = main_.Commands();
        ASSERT_FALSE(ids.empty());
        for (WPARAM id : ids) EXPECT_EQ(c.id, id);
        for (const Seen* s : main_.Of(main_.keyboardMessage)) {
            EXPECT_EQ(0, s->lParam);
            EXPECT_TRUE(s->fromOtherThread) << "sent by the hook in the focused program";
        }
        EXPECT_EQ(downsBefore + 1, Ask(kAskKeyDowns, c.key)) << "the keystroke still reaches its window";
    }
    main_.seen.clear();
    ASSERT_TRUE(Press({VK_CONTROL, VK_F12}));
    EXPECT_TRUE(main_.Commands().empty()) << "two of the three keys are not the combination";
}

TEST_F(HooksInAnotherProcess, HeldCombinationIsReportedAtEveryFurtherEvent) {
    SendKey(VK_CONTROL, false);
    SendKey(VK_SHIFT, false);
    SendKey(VK_F12, false);
    LRESULT aUps = Ask(kAskKeyUps, 'A');
    SendKey('A', false);
    SendKey('A', true);
    ASSERT_TRUE(WaitFor([&] { return Ask(kAskKeyUps, 'A') > aUps; }));
    size_t whileHeld = main_.Commands().size();
    EXPECT_GE(whileHeld, 2u) << "at the other key's press and release";
    LRESULT ctrlUps = Ask(kAskKeyUps, VK_CONTROL);
    SendKey(VK_F12, true);
    SendKey(VK_SHIFT, true);
    SendKey(VK_CONTROL, true);
    ASSERT_TRUE(WaitFor([&] { return Ask(kAskKeyUps, VK_CONTROL) > ctrlUps; }));
    EXPECT_GT(main_.Commands().size(), whileHeld);
    for (WPARAM id : main_.Commands()) EXPECT_EQ(1022u, id);
}

TEST_F(HooksInAnotherProcess, FocusedProgramRereadsARewrittenFile) {
    const std::string path = HotKeyFilePathWin();
    ASSERT_TRUE(WriteHotKeyKind(path, HK_AREA, HotKeys(VK_CONTROL, VK_F7, 0, 2), "CTRL+F7"));
    ASSERT_TRUE(Press({VK_CONTROL, VK_F7}));
    std::vector<WPARAM> ids = main_.Commands();
    // This process still holds the old combination; only the focused program's copy of
    // Keytrap, which reads the file at each event, knows the new one.
    ASSERT_FALSE(ids.empty());
    for (WPARAM id : ids) EXPECT_EQ(1046u, id);

    main_.seen.clear();
    ASSERT_TRUE(Press({VK_CONTROL, VK_SHIFT, VK_F9}));
    EXPECT_TRUE(main_.Commands().empty()) << "the old area combination is gone from the file";

    ASSERT_TRUE(WriteHotKeyKind(path, HK_AREA, DefaultHotKeys(HK_AREA), DefaultHotKeyText(HK_AREA)));
    main_.seen.clear();
    ASSERT_TRUE(Press({VK_CONTROL, VK_SHIFT, VK_F9}));
    EXPECT_FALSE(main_.Commands().empty());
}

TEST_F(HooksInAnotherProcess, KeyDialogGetsEveryKeyAndNoHotKeyFires) {
    RecordingDialog screenKeys;
    ASSERT_TRUE(CreateRecordingDialog(screenKeys, "Screen Keys"));
    LRESULT downsBefore = Ask(kAskKeyDowns, VK_F12);
    ASSERT_TRUE(Press({VK_CONTROL, VK_SHIFT, VK_F12}));

    std::vector<const Seen*> keys = screenKeys.Of(WM_KEYDOWN);
    const WPARAM expected[] = {VK_CONTROL, VK_SHIFT, VK_F12, VK_F12, VK_SHIFT, VK_CONTROL};
    ASSERT_EQ(6u, keys.size());
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i], keys[i]->wParam) << i;
        bool release = (keys[i]->lParam & 0x80000000) != 0;
        EXPECT_EQ(i >= 3, release) << "presses and releases alike, with the keystroke's flags";
    }
    EXPECT_TRUE(main_.Commands().empty());
    EXPECT_EQ(downsBefore + 1, Ask(kAskKeyDowns, VK_F12)) << "the keystroke still reaches its window";

    DestroyWindow(screenKeys.hwnd);
    ASSERT_TRUE(Press({VK_CONTROL, VK_SHIFT, VK_F12}));
    EXPECT_FALSE(main_.Commands().empty()) << "hot keys fire again once the dialog is gone";
}

TEST_F(HooksInAnotherProcess, MouseHookTurnsLeftClicksIntoPostsAndSwallowsTheRest) {
    RECT rc;
    ASSERT_TRUE(GetWindowRect(targetWindow_, &rc));
    int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
    SendMouse(MOUSEEVENTF_MOVE, x, y);
    LRESULT buttonsBefore = Ask(kAskMouse);

    ASSERT_EQ(1, InstallMouseHook(main_.hwnd, 1));
    auto posts = [] { return main_.Of(WM_LBUTTONDOWN).size() + main_.Of(WM_LBUTTONUP).size(); };
    SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
    SendMouse(MOUSEEVENTF_LEFTUP, x, y);
    ASSERT_TRUE(WaitFor([&] { return posts() >= 2; }));
    ASSERT_EQ(2u, main_.seen.size());
    EXPECT_EQ(static_cast<UINT>(WM_LBUTTONDOWN), main_.seen[0].msg);
    EXPECT_EQ(static_cast<UINT>(WM_LBUTTONUP), main_.seen[1].msg);
    for (const Seen& s : main_.seen) {
        EXPECT_EQ(0u, s.wParam);
        EXPECT_EQ(0, s.lParam);
        EXPECT_FALSE(s.fromOtherThread) << "posted, not sent";
    }

    // Right clicks and moves are swallowed without a post; a click on the title bar counts
    // like one inside the window.
    SendMouse(MOUSEEVENTF_RIGHTDOWN, x, y);
    SendMouse(MOUSEEVENTF_RIGHTUP, x, y);
    SendMouse(MOUSEEVENTF_MOVE, x + 20, y + 10);
    int titleY = rc.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    SendMouse(MOUSEEVENTF_MOVE, x, titleY);
    SendMouse(MOUSEEVENTF_LEFTDOWN, x, titleY);
    SendMouse(MOUSEEVENTF_LEFTUP, x, titleY);
    ASSERT_TRUE(WaitFor([&] { return posts() >= 4; }));
    ASSERT_EQ(4u, main_.seen.size());
    EXPECT_EQ(static_cast<UINT>(WM_LBUTTONDOWN), main_.seen[2].msg);
    EXPECT_EQ(static_cast<UINT>(WM_LBUTTONUP), main_.seen[3].msg);
    EXPECT_EQ(buttonsBefore, Ask(kAskMouse)) << "the clicked window got no mouse message";

    ASSERT_NE(0, InstallMouseHook(main_.hwnd, 0));
    SendMouse(MOUSEEVENTF_MOVE, x, y);
    SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
    SendMouse(MOUSEEVENTF_LEFTUP, x, y);
    ASSERT_TRUE(WaitFor([&] { return Ask(kAskMouse) >= buttonsBefore + 2; }))
        << "before " << buttonsBefore << " now " << Ask(kAskMouse) << " posts " << main_.seen.size();
    PumpMessages();
    EXPECT_EQ(4u, main_.seen.size()) << "no posts once the hook is gone";
}
