// The hooks as a user meets them: keys pressed and mouse clicks made while another program of
// ours has the focus reach the window captioned "Tessary" through Keytrap, which the window
// system runs inside that other program.
#include "app/res/resource.h"
#include "base/WindowNames.h"
#include "hooklib/Keytrap.h"
#include "app/HotKeyStartup.h"
#include "hotkeys/HotKeyFileWin.h"

#include "tests/e2e/helpers/focus_target_protocol.h"
#include "tests/support/RecordingDialog.h"
#include "tests/support/WinInput.h"
#include "tests/support/WinWait.h"
#include "tests/support/XInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace focus_target;
using tessary_e2e::RecordingDialog;
using tessary_e2e::SendKey;
using tessary_e2e::SendMouse;
using Seen = RecordingDialog::Seen;

const char* const kScreenKeysCaption = kKeyDialogCaptions[1];  // "Screen Keys"

class HooksInAnotherProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DeleteFileA(HotKeyFilePathWin().c_str());
        ASSERT_TRUE(main_.Create(kMainWindowCaption));
        LoadHotKeyFile(main_.hwnd);
        ASSERT_EQ(1, InstallHook(main_.hwnd, 1));

        std::string exe = ProgramFolder() + "\\focus_target.exe";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        ASSERT_TRUE(CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &target_));
        ASSERT_TRUE(WaitFor([] { return (targetWindow_ = FindWindowA(kClassName, kCaption)) != nullptr; }));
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
        main_.Destroy();
        // Leave the file with its defaults for whoever comes next.
        DeleteFileA(HotKeyFilePathWin().c_str());
    }

    void SetUp() override {
        ASSERT_TRUE(WaitFor([] { return SendMessageA(targetWindow_, kTakeFocus, 0, 0) != 0; }));
        // Under Wine the focus change goes to the X server, which answers with the keyboard's
        // state, and the target takes that state in when it next waits for messages: keys sent
        // before then are undone (a key held down reads as up). So the target waits once (its
        // requests reach the server), an X round trip of ours (answered), and it waits again.
        Ask(kAskKeyUps, 0);
        tessary_e2e::detail::XRoundTrip();
        Ask(kAskKeyUps, 0);
        Ask(kAskKeyUps, 0);
        main_.seen.clear();
    }

    static LRESULT Ask(UINT question, WPARAM wParam = 0) { return SendMessageA(targetWindow_, question, wParam, 0); }

    // Presses the keys in order and releases them in reverse, then waits until the focused
    // program has had the last release (its hook has run by then for every event) and takes
    // what the hook posted meanwhile.
    static bool Press(std::initializer_list<WORD> keys) {
        WORD first = *keys.begin();
        LRESULT upsBefore = Ask(kAskKeyUps, first);
        for (WORD k : keys) SendKey(k, false);
        for (auto it = keys.end(); it != keys.begin();) SendKey(*--it, true);
        const bool through = WaitFor([&] { return Ask(kAskKeyUps, first) > upsBefore; });
        PumpMessages();
        return through;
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
        {VK_F12, IDC_CAPTURE_SCREEN}, {VK_F11, IDC_CAPTURE_WINDOW}, {VK_F9, IDC_SELECT_AREA},
        // F10 works because the focused window keeps F10 to itself: a window that gives it to
        // DefWindowProc enters menu mode, which clears the key states before the release.
        {VK_F10, IDC_EDIT},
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
            EXPECT_FALSE(s->fromOtherThread) << "posted by the hook in the focused program, not sent";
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
    PumpMessages();
    size_t whileHeld = main_.Commands().size();
    EXPECT_GE(whileHeld, 2u) << "at the other key's press and release";
    LRESULT ctrlUps = Ask(kAskKeyUps, VK_CONTROL);
    SendKey(VK_F12, true);
    SendKey(VK_SHIFT, true);
    SendKey(VK_CONTROL, true);
    ASSERT_TRUE(WaitFor([&] { return Ask(kAskKeyUps, VK_CONTROL) > ctrlUps; }));
    PumpMessages();
    EXPECT_GT(main_.Commands().size(), whileHeld);
    for (WPARAM id : main_.Commands()) EXPECT_EQ(static_cast<WPARAM>(IDC_CAPTURE_SCREEN), id);
}

TEST_F(HooksInAnotherProcess, FocusedProgramRereadsARewrittenFile) {
    const std::string path = HotKeyFilePathWin();
    ASSERT_TRUE(WriteHotKeyKind(path, HK_AREA, HotKeys(VK_CONTROL, VK_F7, 0, 2), "CTRL+F7"));
    ASSERT_TRUE(Press({VK_CONTROL, VK_F7}));
    std::vector<WPARAM> ids = main_.Commands();
    // This process still holds the old combination; only the focused program's copy of
    // Keytrap, which reads the file at each event, knows the new one.
    ASSERT_FALSE(ids.empty());
    for (WPARAM id : ids) EXPECT_EQ(static_cast<WPARAM>(IDC_SELECT_AREA), id);

    main_.seen.clear();
    ASSERT_TRUE(Press({VK_CONTROL, VK_SHIFT, VK_F9}));
    EXPECT_TRUE(main_.Commands().empty()) << "the old area combination is gone from the file";

    ASSERT_TRUE(WriteHotKeyKind(path, HK_AREA, DefaultHotKeys(HK_AREA), DefaultHotKeyText(HK_AREA)));
    main_.seen.clear();
    ASSERT_TRUE(Press({VK_CONTROL, VK_SHIFT, VK_F9}));
    EXPECT_FALSE(main_.Commands().empty());
}

TEST_F(HooksInAnotherProcess, ABusyMainWindowTakesTheHotKeyOnceWhenFree) {
    // From here for 2 s this thread takes no message, so the window captioned "Tessary" stalls
    // as Tessary's does while it works through a long command.
    const DWORD busyFrom = GetTickCount();
    const LRESULT upsBefore = Ask(kAskKeyUps, VK_CONTROL);
    for (WORD k : {VK_CONTROL, VK_SHIFT, VK_F12}) SendKey(k, false);
    for (WORD k : {VK_F12, VK_SHIFT, VK_CONTROL}) SendKey(k, true);
    // Asked without taking the messages sent to this thread meanwhile (SMTO_BLOCK): a hot key
    // sent, not posted, would stay unanswered, and the focused program must go on without it.
    bool through = false;
    while (!through && GetTickCount() - busyFrom < 8000) {
        DWORD_PTR ups = 0;
        if (SendMessageTimeoutA(targetWindow_, kAskKeyUps, VK_CONTROL, 0, SMTO_BLOCK, 1000, &ups) &&
            static_cast<LRESULT>(ups) > upsBefore)
            through = true;
        else
            Sleep(10);
    }
    const DWORD keysTook = GetTickCount() - busyFrom;
    // The rest of the 2 s is the busy time itself, not a wait for something.
    while (GetTickCount() - busyFrom < 2000) Sleep(50);
    EXPECT_TRUE(through) << "the focused program had every key while the main window took no message";
    EXPECT_LT(keysTook, 2000u) << "and was not held until the main window was free";

    PumpMessages();
    EXPECT_EQ(std::vector<WPARAM>{static_cast<WPARAM>(IDC_CAPTURE_SCREEN)}, main_.Commands())
        << "the hot key waited for the main window, and came once";
}

TEST_F(HooksInAnotherProcess, KeyDialogGetsEveryKeyAndNoHotKeyFires) {
    RecordingDialog screenKeys;
    ASSERT_TRUE(screenKeys.Create(kScreenKeysCaption));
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

    screenKeys.Destroy();
    ASSERT_TRUE(Press({VK_CONTROL, VK_SHIFT, VK_F12}));
    EXPECT_FALSE(main_.Commands().empty()) << "hot keys fire again once the dialog is gone";
}

TEST_F(HooksInAnotherProcess, MouseHookTurnsLeftClicksIntoPostsAndSwallowsTheRest) {
    RECT rc;
    ASSERT_TRUE(GetWindowRect(targetWindow_, &rc));
    int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
    LRESULT movesBefore = Ask(kAskMoves);
    SendMouse(MOUSEEVENTF_MOVE, x, y);
    SendMouse(MOUSEEVENTF_MOVE, x + 1, y);
    ASSERT_TRUE(WaitFor([&] { return Ask(kAskMoves) > movesBefore; })) << "moves reach the window without the hook";
    LRESULT buttonsBefore = Ask(kAskMouse);

    ASSERT_EQ(1, InstallMouseHook(main_.hwnd, 1));
    const LRESULT movesAfterInstall = Ask(kAskMoves);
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
    EXPECT_EQ(movesAfterInstall, Ask(kAskMoves)) << "nor any move, though the mouse went to three places";

    ASSERT_NE(0, InstallMouseHook(main_.hwnd, 0));
    SendMouse(MOUSEEVENTF_MOVE, x, y);
    SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
    SendMouse(MOUSEEVENTF_LEFTUP, x, y);
    ASSERT_TRUE(WaitFor([&] { return Ask(kAskMouse) >= buttonsBefore + 2; }))
        << "before " << buttonsBefore << " now " << Ask(kAskMouse) << " posts " << main_.seen.size();
    PumpMessages();
    EXPECT_EQ(4u, main_.seen.size()) << "no posts once the hook is gone";
}
