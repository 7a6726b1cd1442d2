// Tessary's menus as the program has them. Wine cannot read the menu of another process, so the
// end-to-end tests cannot see them: here the menu bar and the tray menu are read from the
// resources of the Tessary.exe that ships beside this test, and the program's real main dialog
// is run in this process, on those resources, to see its menus as start-up leaves them.
#include "app/MainDialog.h"
#include "app/res/resource.h"
#include "base/WindowNames.h"
#include "edit/EditResources.h"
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
    "&Settings > Capture Scree&n >",
    "&Settings > Capture Scree&n > &Whole Desktop" + Id(IDM_SCREEN_DESKTOP),
    "&Settings > Capture Scree&n > &Monitor Under Pointer" + Id(IDM_SCREEN_POINTER_MONITOR),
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

// The edit windows' menu bar: the items of every edit window, with Undo and Redo (greyed until
// there is something to undo or redo) above the picture's commands.
const std::vector<std::string> kEditMenuBar = {
    "&File >",
    "&File > &Open" + Id(IDM_EDIT_OPEN),
    "&File > &Save" + Id(IDM_EDIT_SAVE),
    "&File > &Print" + Id(IDM_EDIT_PRINT),
    "&File > &Quit" + Id(IDM_EDIT_QUIT),
    "E&dit >",
    "E&dit > &Undo\tCtrl+Z" + Id(IDM_EDIT_UNDO),
    "E&dit > R&edo\tCtrl+Y" + Id(IDM_EDIT_REDO),
    "E&dit > ----",
    "E&dit > &Crop" + Id(IDM_EDIT_CROP),
    "E&dit > &Resize" + Id(IDM_EDIT_RESIZE),
    "E&dit > &Mirror" + Id(IDM_EDIT_MIRROR),
    "E&dit > R&otate 90 Deg" + Id(IDM_EDIT_ROTATE),
    "C&olor Depth >",
    "C&olor Depth > &4 Bit" + Id(IDM_EDIT_DEPTH_4),
    "C&olor Depth > 8 &Bit" + Id(IDM_EDIT_DEPTH_8),
    "C&olor Depth > 16 B&it" + Id(IDM_EDIT_DEPTH_16),
    "C&olor Depth > 24 Bi&t" + Id(IDM_EDIT_DEPTH_24),
    "Dra&w >",
    "Dra&w > &No Tool\tN" + Id(IDM_DRAW_NONE),
    "Dra&w > &Rectangle\tR" + Id(IDM_DRAW_RECTANGLE),
    "Dra&w > &Ellipse\tE" + Id(IDM_DRAW_ELLIPSE),
    "Dra&w > &Line\tL" + Id(IDM_DRAW_LINE),
    "Dra&w > &Arrow\tA" + Id(IDM_DRAW_ARROW),
    "Dra&w > &Pen\tP" + Id(IDM_DRAW_PEN),
    "Dra&w > &Highlighter\tH" + Id(IDM_DRAW_HIGHLIGHTER),
    "Dra&w > &Text\tT" + Id(IDM_DRAW_TEXT),
    "Dra&w > &Step Marker\tS" + Id(IDM_DRAW_STEP),
    "Dra&w > Pi&xelate\tX" + Id(IDM_DRAW_PIXELATE),
    "Dra&w > ----",
    "Dra&w > &Colour >",
    "Dra&w > &Colour > &Red" + Id(IDM_DRAW_RED),
    "Dra&w > &Colour > &Yellow" + Id(IDM_DRAW_YELLOW),
    "Dra&w > &Colour > &Green" + Id(IDM_DRAW_GREEN),
    "Dra&w > &Colour > &Blue" + Id(IDM_DRAW_BLUE),
    "Dra&w > &Colour > Blac&k" + Id(IDM_DRAW_BLACK),
    "Dra&w > &Colour > &White" + Id(IDM_DRAW_WHITE),
    "Dra&w > &Colour > &Other..." + Id(IDM_DRAW_COLOUR),
    "Dra&w > &Width >",
    "Dra&w > &Width > &Thin" + Id(IDM_DRAW_THIN),
    "Dra&w > &Width > &Medium" + Id(IDM_DRAW_MEDIUM),
    "Dra&w > &Width > T&hick" + Id(IDM_DRAW_THICK),
    "Dra&w > Block Si&ze >",
    "Dra&w > Block Si&ze > &8 Pixels" + Id(IDM_DRAW_BLOCK_8),
    "Dra&w > Block Si&ze > &16 Pixels" + Id(IDM_DRAW_BLOCK_16),
    "Dra&w > Block Si&ze > &32 Pixels" + Id(IDM_DRAW_BLOCK_32),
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

TEST_F(ProgramResources, EditWindowMenuHasItsPopupsItemsAndIdsInOrder) {
    HMENU menu = LoadMenuA(m_module, MAKEINTRESOURCEA(IDM_EDIT_WINDOW));
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(kEditMenuBar, Lines(menu));
    // Only "24 Bi&t", "&No Tool", "&Red", "&Medium" and "&8 Pixels" carry a check mark, and only
    // Undo and Redo are greyed.
    std::vector<UINT> checked, greyed;
    for (UINT id : {IDM_EDIT_OPEN, IDM_EDIT_SAVE, IDM_EDIT_PRINT, IDM_EDIT_QUIT, IDM_EDIT_UNDO, IDM_EDIT_REDO,
                    IDM_EDIT_CROP, IDM_EDIT_RESIZE, IDM_EDIT_MIRROR, IDM_EDIT_ROTATE, IDM_EDIT_DEPTH_4,
                    IDM_EDIT_DEPTH_8, IDM_EDIT_DEPTH_16, IDM_EDIT_DEPTH_24, IDM_DRAW_NONE, IDM_DRAW_RECTANGLE, IDM_DRAW_ELLIPSE, IDM_DRAW_LINE,
                    IDM_DRAW_ARROW, IDM_DRAW_PEN, IDM_DRAW_HIGHLIGHTER, IDM_DRAW_TEXT, IDM_DRAW_STEP, IDM_DRAW_PIXELATE, IDM_DRAW_RED, IDM_DRAW_YELLOW,
                    IDM_DRAW_GREEN, IDM_DRAW_BLUE, IDM_DRAW_BLACK, IDM_DRAW_WHITE, IDM_DRAW_COLOUR, IDM_DRAW_THIN,
                    IDM_DRAW_MEDIUM, IDM_DRAW_THICK, IDM_DRAW_BLOCK_8, IDM_DRAW_BLOCK_16, IDM_DRAW_BLOCK_32}) {
        const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
        if (state & MF_CHECKED) checked.push_back(id);
        if (state & MF_GRAYED) greyed.push_back(id);
    }
    EXPECT_EQ((std::vector<UINT>{IDM_EDIT_DEPTH_24, IDM_DRAW_NONE, IDM_DRAW_RED, IDM_DRAW_MEDIUM, IDM_DRAW_BLOCK_8}), checked);
    EXPECT_EQ((std::vector<UINT>{IDM_EDIT_UNDO, IDM_EDIT_REDO}), greyed);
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
