// Enter reaches the main window's hidden default button, which takes the last capture's
// rectangle again. Before any capture there is no rectangle: Enter must leave the program
// running with its splash, not end it.
#include "tests/support/TessaryDriver.h"

#include <gtest/gtest.h>

using namespace tessary_e2e;

TEST(TessaryEnterKey, BeforeAnyCaptureLeavesTheProgramRunning) {
    TessaryProcess app;
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.Foreground());
    Tap(VK_RETURN);
    // The capture would come 200 ms after the key; give it ample time to do harm.
    EXPECT_FALSE(app.Exited(2000)) << "Enter before any capture ended the program";
    EXPECT_TRUE(IsWindowVisible(app.Hwnd()));
    EXPECT_FALSE(IsIconic(app.Hwnd()));
    // Nothing was captured, so quitting asks nothing.
    PostMessageA(app.Hwnd(), WM_COMMAND, IDCANCEL, 0);
    HWND prompt = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (prompt = app.FindOwn(kDialogClassName, "Save?")) != nullptr || app.Exited(0); }, 10000));
    EXPECT_EQ(nullptr, prompt) << "Enter made a capture out of no rectangle";
}
