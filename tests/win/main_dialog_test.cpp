// The real main dialog, run in this process on the program's own resources (Tessary.exe beside
// the tests, loaded as a data file): what it does with the tray icon from start to Quit.
#include "app/MainDialog.h"
#include "app/TrayIcon.h"
#include "app/res/resource.h"
#include "framework/WinApp.h"
#include "tests/support/WinWait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TrayCall {
    DWORD message;
    HWND hwnd;
    UINT id;
    bool windowAlive;
};
std::vector<TrayCall> s_trayCalls;

// The shell as the dialog sees it: every call is recorded; the icon's arrival quits the program
// from its tray menu, as a user would.
BOOL WINAPI RecordTray(DWORD message, PNOTIFYICONDATAA data) {
    s_trayCalls.push_back({message, data->hWnd, data->uID, IsWindow(data->hWnd) != FALSE});
    if (message == NIM_ADD) PostMessageA(data->hWnd, WM_COMMAND, MAKEWPARAM(IDM_TRAY_QUIT, 0), 0);
    return TRUE;
}

class MainDialogOnItsResources : public testing::Test {
protected:
    void SetUp() override {
        m_resources = LoadLibraryExA((ProgramFolder() + "\\Tessary.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, m_resources) << "Tessary.exe beside the tests";
        m_previousInstance = AfxGetInstanceHandle();
        AfxSetInstanceHandle(m_resources);
        m_previousNotifier = SetTrayNotifier(RecordTray);
        s_trayCalls.clear();
    }
    void TearDown() override {
        SetTrayNotifier(m_previousNotifier);
        AfxSetInstanceHandle(m_previousInstance);
        if (m_resources) FreeLibrary(m_resources);
        PumpMessages();
    }

    HMODULE m_resources = nullptr;
    HINSTANCE m_previousInstance = nullptr;
    TrayNotifier m_previousNotifier = nullptr;
};

TEST_F(MainDialogOnItsResources, QuitTakesTheTrayIconAwayWhileTheWindowStillExists) {
    {
        CMainDialog dialog;
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        ASSERT_EQ(2u, s_trayCalls.size()) << "the icon is added once and removed once, by the dialog itself";
    }
    const TrayCall& added = s_trayCalls[0];
    const TrayCall& removed = s_trayCalls[1];
    EXPECT_EQ(static_cast<DWORD>(NIM_ADD), added.message);
    EXPECT_EQ(static_cast<UINT>(IDM_TRAY), added.id);
    EXPECT_EQ(static_cast<DWORD>(NIM_DELETE), removed.message);
    EXPECT_EQ(added.hwnd, removed.hwnd) << "the same icon";
    EXPECT_EQ(added.id, removed.id);
    EXPECT_TRUE(removed.windowAlive) << "removed as the window is destroyed, not left to the shell";
    EXPECT_EQ(2u, s_trayCalls.size()) << "nothing more once the dialog object is gone";
}

}  // namespace
