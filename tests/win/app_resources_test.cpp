// Tessary's menus as the program has them. Wine cannot read the menu of another process, so the
// end-to-end tests cannot see them: here the menu bar and the tray menu are read from the
// resources of the Tessary.exe that ships beside this test, and the program's real main dialog
// is run in this process, on those resources, to see its menus as start-up leaves them.
#include "app/MainDialog.h"
#include "app/res/resource.h"
#include "base/WindowNames.h"
#include "framework/WinApp.h"
#include "tests/support/WinWait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One line per item, in order: the popups it sits in, its text and its command id.
void Flatten(HMENU menu, const std::string& path, std::vector<std::string>* out) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        char text[128] = "";
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        const std::string item = path + text;
        if (HMENU sub = GetSubMenu(menu, i)) {
            out->push_back(item + " >");
            Flatten(sub, item + " > ", out);
        } else if (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) {
            out->push_back(path + "----");
        } else {
            out->push_back(item + " = " + std::to_string(GetMenuItemID(menu, i)));
        }
    }
}

std::vector<std::string> Lines(HMENU menu) {
    std::vector<std::string> out;
    Flatten(menu, "", &out);
    return out;
}

std::string Id(int id) { return " = " + std::to_string(id); }

const std::vector<std::string> kMenuBar = {
    "&Settings >",
    "&Settings > C&ustomize Hot Keys" + Id(IDM_CUSTOMIZE_HOTKEYS),
    "&Settings > Color D&epth >",
    "&Settings > Color D&epth > &4 Bit" + Id(IDM_DEPTH_4),
    "&Settings > Color D&epth > 8 &Bit" + Id(IDM_DEPTH_8),
    "&Settings > Color D&epth > 16 B&it" + Id(IDM_DEPTH_16),
    "&Settings > Color D&epth > 24 Bi&t" + Id(IDM_DEPTH_24),
    "&Settings > &Delay >",
    "&Settings > &Delay > &None" + Id(IDM_DELAY_NONE),
    "&Settings > &Delay > &3 Seconds" + Id(IDM_DELAY_3),
    "&Settings > &Delay > &5 Seconds" + Id(IDM_DELAY_5),
    "&Settings > &Delay > 1&0 Seconds" + Id(IDM_DELAY_10),
    "&Settings > Include &Pointer" + Id(IDM_INCLUDE_POINTER),
    "Le&gal >",
    "Le&gal > &Legal" + Id(IDM_LEGAL),
    "He&lp >",
    "He&lp > &Help" + Id(IDM_HELP),
};

// The tray menu's one popup, whose own title is never shown.
const std::vector<std::string> kTrayItems = {
    "R&estore" + Id(IDM_TRAY_RESTORE), "Get &Screen" + Id(IDM_TRAY_SCREEN), "Get &Window" + Id(IDM_TRAY_WINDOW),
    "Get &Area" + Id(IDM_TRAY_AREA),   "A&bout" + Id(IDM_TRAY_ABOUT),       "Q&uit" + Id(IDM_TRAY_QUIT),
};

const UINT kDepthItems[] = {IDM_DEPTH_4, IDM_DEPTH_8, IDM_DEPTH_16, IDM_DEPTH_24};

// The Tessary.exe beside this test, loaded for its resources only.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = LoadLibraryExA((ProgramFolder() + "\\Tessary.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, m_module) << "Tessary.exe is built beside the tests";
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
};

// What the main dialog shows once its start-up is done, read in its own thread.
struct AtStart {
    bool seen = false;
    std::vector<std::string> menuBar;
    std::vector<UINT> checkedDepths;
    std::vector<std::string> systemMenuEnd;  // its last two items
};
AtStart* s_atStart = nullptr;
DWORD s_timerStart = 0;

HWND OwnMainWindow() {
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExA(nullptr, hwnd, kDialogClassName, kMainWindowCaption)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid == GetCurrentProcessId()) return hwnd;
    }
    return nullptr;
}

// A timer of the thread, so it runs inside the dialog's own message loop.
VOID CALLBACK ReadAtStartAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND main = OwnMainWindow();
    const bool late = GetTickCount() - s_timerStart > 10000;
    if (!main || (!IsWindowVisible(main) && !late)) return;
    KillTimer(nullptr, timer);
    if (IsWindowVisible(main)) {
        s_atStart->seen = true;
        HMENU bar = GetMenu(main);
        s_atStart->menuBar = Lines(bar);
        for (UINT id : kDepthItems)
            if (GetMenuState(bar, id, MF_BYCOMMAND) & MF_CHECKED) s_atStart->checkedDepths.push_back(id);
        std::vector<std::string> system = Lines(GetSystemMenu(main, FALSE));
        if (system.size() >= 2) s_atStart->systemMenuEnd.assign(system.end() - 2, system.end());
    }
    PostMessageA(main, WM_COMMAND, IDCANCEL, 0);  // Quit, with nothing to save
}

}  // namespace

TEST_F(ProgramResources, MenuBarHasItsPopupsItemsAndIdsInOrder) {
    HMENU menu = LoadMenuA(m_module, MAKEINTRESOURCEA(IDM_MAIN));
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(kMenuBar, Lines(menu));
    DestroyMenu(menu);
}

TEST_F(ProgramResources, TrayMenuIsOnePopupOfSixItemsInOrder) {
    HMENU menu = LoadMenuA(m_module, MAKEINTRESOURCEA(IDM_TRAY));
    ASSERT_NE(nullptr, menu);
    ASSERT_EQ(1, GetMenuItemCount(menu)) << "one popup";
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(kTrayItems, Lines(popup));
    DestroyMenu(menu);
}

// The real main dialog, on Tessary.exe's resources: at start its menu bar is the resource's,
// "24 Bi&t" alone is checked, and the system menu ends with a separator and the About item.
TEST_F(ProgramResources, MainDialogStartsWithTwentyFourBitsChecked) {
    ASSERT_EQ(nullptr, OwnMainWindow());
    AtStart atStart;
    s_atStart = &atStart;
    s_timerStart = GetTickCount();
    AfxSetInstanceHandle(m_module);
    UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadAtStartAndClose);
    {
        CMainDialog dialog;
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
    }
    KillTimer(nullptr, timer);
    AfxSetInstanceHandle(nullptr);
    s_atStart = nullptr;
    // Quit ends the edit windows' loops with quit requests; with none open they land here.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }

    ASSERT_TRUE(atStart.seen) << "the main dialog did not show";
    EXPECT_EQ(kMenuBar, atStart.menuBar);
    EXPECT_EQ(std::vector<UINT>{IDM_DEPTH_24}, atStart.checkedDepths);
    EXPECT_EQ((std::vector<std::string>{"----", "&About Tessary..." + Id(IDM_ABOUTBOX)}), atStart.systemMenuEnd);
    EXPECT_EQ(nullptr, OwnMainWindow()) << "Quit closed it";
}
