// Where and when a hot key reaches Tessary.exe: pressed in another program while Tessary's thread
// takes no message, it is taken once Tessary is free again, once; pressed while one of Tessary's
// message boxes (class and caption the main window's own) is up, it goes to the main window and
// never to the box. A spy hooked into Tessary's thread notes which window each hot-key message
// reaches.
#include "tests/support/FocusTarget.h"
#include "tests/support/MessageSpy.h"
#include "tests/support/PatternSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;
using namespace tessary_e2e::pattern_session;

// The hot-key messages the spy saw, one line each, for a failure's message.
std::string Listed(const std::vector<message_spy::Entry>& entries) {
    std::string out;
    char line[96];
    for (const message_spy::Entry& e : entries) {
        wsprintfA(line, "\n  window %p id %u %s", static_cast<void*>(e.hwnd), static_cast<unsigned>(e.wParam),
                  e.how == message_spy::Posted ? "posted" : "sent");
        out += line;
    }
    return out;
}

class HotKeyDelivery : public PatternSession {
protected:
    void TearDown() override {
        spy_.Stop();
        PatternSession::TearDown();
        other_.Stop();
    }

    FocusTarget other_;
    MessageSpy spy_;
};

}  // namespace

TEST_F(HotKeyDelivery, AHotKeyPressedWhileTessaryIsBusyIsTakenOnceAfterIt) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    HWND main = app_.Hwnd();
    ASSERT_TRUE(spy_.Start(main));
    ASSERT_TRUE(other_.Start(250, 500, 300, 150));
    ASSERT_FALSE(ScrollBarsShown(app_)) << "no capture yet";

    // Busy: Tessary's thread runs none of its code for 2 s, as while it works through a long
    // command. The hot key is pressed in the other program at the start of it.
    const DWORD thread = GetWindowThreadProcessId(main, nullptr);
    HANDLE handle = OpenThread(THREAD_SUSPEND_RESUME, FALSE, thread);
    ASSERT_NE(nullptr, handle);
    ASSERT_NE(static_cast<DWORD>(-1), SuspendThread(handle));
    const DWORD busyFrom = GetTickCount();
    const bool through = other_.Press({VK_CONTROL, VK_SHIFT, VK_F12});
    const DWORD keysTook = GetTickCount() - busyFrom;
    // The rest of the 2 s is the busy time itself, not a wait for something.
    while (GetTickCount() - busyFrom < 2000) Sleep(50);
    ResumeThread(handle);
    CloseHandle(handle);
    EXPECT_TRUE(through) << "the other program had its keys while Tessary was busy";
    EXPECT_LT(keysTook, 2000u) << "and was not held until Tessary was free";

    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000)) << "the screen is taken afterwards";
    ASSERT_TRUE(app_.Restored());
    ASSERT_TRUE(HandledThere(main));  // whatever else was queued has been taken
    const std::vector<message_spy::Entry> hotKeys = spy_.HotKeys();
    ASSERT_EQ(1u, hotKeys.size()) << "taken once" << Listed(hotKeys);
    EXPECT_EQ(main, hotKeys[0].hwnd);
    EXPECT_EQ(static_cast<WPARAM>(IDC_CAPTURE_SCREEN), hotKeys[0].wParam);
    EXPECT_EQ(static_cast<DWORD>(message_spy::Posted), hotKeys[0].how);
}

TEST_F(HotKeyDelivery, AHotKeyWithAMessageBoxUpGoesToTheMainWindowNotToTheBox) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    HWND main = app_.Hwnd();
    // A file Tessary refuses: its box bears the main window's class and caption.
    const std::string path = TestFolder("hotkey_e2e") + "refused.bmp";
    WriteBytes(path, {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p'});
    ASSERT_NO_FATAL_FAILURE(Open(0, path));
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        box = app_.FindOwnWhere(kDialogClassName, kMainWindowCaption,
                                [&](HWND hwnd) { return hwnd != main && GetDlgItem(hwnd, kMessageBoxText) != nullptr; });
        return box != nullptr;
    })) << "the refusal's box is up";

    ASSERT_TRUE(spy_.Start(main));
    ASSERT_TRUE(other_.Start(250, 500, 300, 150));
    ASSERT_TRUE(other_.Press({VK_CONTROL, VK_SHIFT, VK_F12}));
    ASSERT_TRUE(WaitFor([&] { return !spy_.HotKeys().empty(); }, 10000)) << "Tessary's thread got the hot key";
    ASSERT_TRUE(HandledThere(main));
    const std::vector<message_spy::Entry> hotKeys = spy_.HotKeys();
    for (const message_spy::Entry& e : hotKeys) {
        EXPECT_NE(box, e.hwnd) << "the box got the hot key" << Listed(hotKeys);
        EXPECT_EQ(main, e.hwnd) << Listed(hotKeys);
    }
    EXPECT_EQ("Not A Valid DIB File!", AnswerBox(app_, kMainWindowCaption, IDOK)) << "the box was the refusal's";
    EXPECT_EQ("This is not a valid BITMAP file", AnswerBox(app_, kMainWindowCaption, IDOK));
}
