// Tessary.exe driven as a user drives it: started and stopped, its window, menu and tray icon,
// the information boxes, and the three captures from the buttons, the tray menu and the hot
// key, checked by the pixels that the preview shows on the screen.
#include "hotkeys/HotKeyFileWin.h"
#include "hotkeys/HotKeys.h"

#include "tests/support/FocusTarget.h"
#include "tests/support/RecordingDialog.h"
#include "tests/support/TestPattern.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;

// The eight owner-drawn buttons that must be present and visible as soon as the program has
// started.
const int kButtonIds[] = {IDC_CAPTURE_WINDOW, IDC_SELECT_AREA, IDC_EDIT,  IDC_OPEN,
                          IDC_CAPTURE_SCREEN, IDC_PRINT,       IDC_SAVE_FILE, IDCANCEL};

// ---- Tessary itself ----

BOOL CALLBACK CollectText(HWND child, LPARAM lParam) {
    // Called once for each child window of a dialog. It appends the text of a label to the string
    // behind lParam and puts "|" between two texts, so labels "A" and "B" give "A|B".
    char text[512] = "";
    char cls[32] = "";
    GetClassNameA(child, cls, sizeof cls);
    // An icon in a dialog is of class Static too; only the type bits of its style tell it from a
    // label. Those bits hold a number, not separate flags, hence the mask before the comparison.
    bool icon = (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    if (lstrcmpiA(cls, "Static") == 0 && !icon && GetWindowTextA(child, text, sizeof text) > 0) {
        auto* out = reinterpret_cast<std::string*>(lParam);
        if (!out->empty()) *out += "|";
        *out += text;
    }
    // FALSE would end the enumeration at this child and lose the labels after it.
    return TRUE;
}

// Passing the address of a local is fine because EnumChildWindows returns only after the last
// callback. The order of the texts is the order in which the children are enumerated.
std::string StaticTexts(HWND dialog) {
    std::string out;
    EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&out));
    return out;
}

// The main window is what the user sees at this point of the screen.
bool MainWindowShownAt(HWND main, POINT p) {
    // WindowFromPoint may return a button or another child, which counts as the main window as
    // well. A window of anyone else lying on top makes the answer false.
    HWND there = WindowFromPoint(p);
    return there == main || IsChild(main, there);
}

class TessaryApp : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a copy left running cannot make the next test's start
    // report that Tessary is already running.
    void TearDown() override { app_.Stop(); }
    TessaryProcess app_;
};

}  // namespace

TEST_F(TessaryApp, StartsWithItsWindowButtonsMenuTrayIconAndDefaultHotKeys) {
    const std::string keyFile = HotKeyFilePathWin();
    // With the old file gone, the records read further down can only have been written by this
    // start, and they must be the defaults.
    DeleteFileA(keyFile.c_str());
    ASSERT_TRUE(app_.Start());
    HWND main = app_.Hwnd();
    char cls[32] = "";
    GetClassNameA(main, cls, sizeof cls);
    EXPECT_STREQ(kDialogClassName, cls);
    for (int id : kButtonIds) {
        HWND button = GetDlgItem(main, id);
        ASSERT_NE(nullptr, button) << id;
        // The button type is a value within the style bits, so it is masked out and compared
        // whole.
        EXPECT_EQ(BS_OWNERDRAW, GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) << id;
        EXPECT_TRUE(IsWindowVisible(button)) << id;
    }
    EXPECT_NE(nullptr, GetMenu(main)) << "the menu bar (its items: the resource test and the information test)";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, IDC_VSCROLL))) << "no image yet: no scroll bars";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, IDC_HSCROLL)));
    EXPECT_TRUE(WaitFor([&] { return app_.TrayIconShown(); }, 5000));

    HotKeys kinds[kHotKeyKinds];
    ReadHotKeyRecords(keyFile, kinds);
    // The kinds count from 1 and the array from 0, hence kind - 1 in the lookups.
    for (int kind = HK_SCREEN; kind <= HK_EDIT; ++kind) {
        const HotKeys& want = DefaultHotKeys(kind);
        EXPECT_EQ(want.m_nCount, kinds[kind - 1].m_nCount) << kind;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(want.m_wKey[k], kinds[kind - 1].m_wKey[k]) << kind;
    }
    HANDLE file = CreateFileA(keyFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // The exact length is checked as well as the values, so a change to the layout of the file
    // shows up here even if the keys still read back correctly.
    EXPECT_EQ(248u, GetFileSize(file, nullptr));
    CloseHandle(file);
}

TEST_F(TessaryApp, SecondStartSaysAlreadyRunningAndTheFirstKeepsWorking) {
    ASSERT_TRUE(app_.Start());
    std::string exe = ProgramFolder() + "\\Tessary.exe";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, ProgramFolder().c_str(), &si, &pi));
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        HWND hwnd = nullptr;
        // Passing the last window found continues the search after it. The box has an empty
        // caption, which other windows of this class may share, so the process id decides whether
        // it belongs to the second copy.
        while ((hwnd = FindWindowExA(nullptr, hwnd, kDialogClassName, "")) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == pi.dwProcessId && IsWindowVisible(hwnd)) {
                box = hwnd;
                return true;
            }
        }
        return false;
    }));
    EXPECT_NE(std::string::npos, StaticTexts(box).find("Tessary Is Already Running"));
    // Posted, not sent: the test does not have to wait inside a call for the other process to
    // handle it.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 15000))
        << "the second copy ends by itself";
    // If the wait above failed, the second copy is ended by force so that it does not disturb the
    // tests that follow.
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    EXPECT_TRUE(IsWindowVisible(app_.Hwnd()));
    EXPECT_TRUE(app_.TrayIconShown()) << "the first copy's tray icon stays";
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));  // the first copy still captures
    EXPECT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000));
}

TEST_F(TessaryApp, InformationBoxesOpenAndCloseWithOkEnterAndEscape) {
    ASSERT_TRUE(app_.Start());
    HWND main = app_.Hwnd();
    // Each entry pairs a box with one way to open it: the system menu's command, the tray menu, or
    // the menu bar by keyboard. With the three ways of closing this makes nine rounds. The lambdas
    // capture nothing, which lets them convert to plain function pointers.
    struct Box {
        const char* caption;
        const char* text;
        void (*open)(const TessaryProcess&);
    } boxes[] = {
        {"About Tessary", "Tessary Version 4.6",
         [](const TessaryProcess& a) { PostMessageA(a.Hwnd(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0); }},
        {"About Tessary", "Tessary Version 4.6",
         [](const TessaryProcess& a) {
             a.TrayMessage(WM_RBUTTONUP);
             ChooseFromMenu('B');
         }},
        {"Legal",
         "This software is based in part on the work of the Independent JPEG Group. \n\nThe Graphics Interchange "
         "Format \xA9  is the copyright property of CompuServe Incorporated. GIF is a service mark of CompuServe "
         "Incorporated.  ",
         [](const TessaryProcess& a) {
             a.Foreground();
             // Alt stays down only while G opens the menu and is released before L chooses the
             // item.
             SendKey(VK_MENU, false);
             Tap('G');
             SendKey(VK_MENU, true);
             ChooseFromMenu('L');
         }},
    };
    enum Close { ByOk, ByEnter, ByEscape };
    for (const Box& b : boxes) {
        for (Close how : {ByOk, ByEnter, ByEscape}) {
            SCOPED_TRACE(std::string(b.caption) + " closed " + (how == ByOk ? "with OK" : how == ByEnter ? "with Enter" : "with Escape"));
            b.open(app_);
            HWND box = app_.WaitOwn(kDialogClassName, b.caption);
            ASSERT_NE(nullptr, box);
            // The comparison is exact, so the double spaces and the trailing ones in the table
            // count.
            EXPECT_EQ(b.text, StaticTexts(box));
            RECT rc;
            // Measured while the box still exists; its centre is needed after it has closed, to
            // see that the main window shows there.
            GetWindowRect(box, &rc);
            const POINT boxCentre = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
            // Windows can refuse a change of foreground window, so the request is repeated until
            // it holds. Enter and Escape go to whichever window has the keyboard, and would miss
            // the box otherwise.
            ASSERT_TRUE(WaitFor([&] { SetForegroundWindow(box); return GetForegroundWindow() == box; }, 5000));
            if (how == ByOk) ASSERT_TRUE(ClickOn(GetDlgItem(box, IDOK)));
            else Tap(how == ByEnter ? VK_RETURN : VK_ESCAPE);
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, 5000));
            // Back to the main window: it is in front again, and where the box stood it shows.
            EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; }, 5000)) << "the main window is in front";
            EXPECT_TRUE(IsWindowVisible(main) && !IsIconic(main));
            EXPECT_TRUE(WaitFor([&] { return MainWindowShownAt(main, boxCentre); }, 5000))
                << "the main window shows where the box was";
        }
    }
}

TEST_F(TessaryApp, CaptureWindowByButtonAndClickShowsThatWindow) {
    TestPattern pattern(600, 250);
    ASSERT_TRUE(WaitFor([&] { return pattern.Shown(); }));
    ASSERT_TRUE(app_.Start());
    // The frame is checked on its way: blue while the window is tracked, gone after the click.
    ASSERT_NO_FATAL_FAILURE(CaptureWindowByButton(app_, pattern.Rect()));
    EXPECT_TRUE(WaitPreview(app_, kPatternWidth, kPatternHeight, 0, 0));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(app_.Hwnd(), IDC_VSCROLL)));
}

TEST_F(TessaryApp, SelectAreaByTwoClicksInEitherDirection) {
    TestPattern pattern(600, 250);
    ASSERT_TRUE(WaitFor([&] { return pattern.Shown(); }));
    ASSERT_TRUE(app_.Start());
    RECT rc = pattern.Rect();
    // Both drags span the same rectangle: 160 - 40 = 120 wide and 100 - 10 = 90 high, starting at
    // 40, 10 in the pattern. One expected preview therefore serves both directions.
    struct Drag {
        const char* what;
        POINT first, second;
    } drags[] = {
        {"top-left to bottom-right", {rc.left + 40, rc.top + 10}, {rc.left + 160, rc.top + 100}},
        {"bottom-right to top-left", {rc.left + 160, rc.top + 100}, {rc.left + 40, rc.top + 10}},
    };
    // The band is drawn inverted on the screen: red becomes cyan along its top edge.
    const POINT onTopEdge = {rc.left + 70, rc.top + 10};
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(ClickButton(app_, IDC_SELECT_AREA));
        ASSERT_NO_FATAL_FAILURE(SelectAreaByClicks(app_, d.first, d.second, onTopEdge, RGB(0, 255, 255)));
        EXPECT_TRUE(WaitPreview(app_, 120, 90, 40, 10));
        EXPECT_TRUE(WaitFor([&] { return ScreenPixel(onTopEdge.x, onTopEdge.y) == RGB(255, 0, 0); }))
            << "after the selection the screen is restored";
    }
}

TEST_F(TessaryApp, ScreenHotKeyFromAnotherProgramCapturesTheWholeScreen) {
    // The pattern sits in the screen's corner so that the top-left part of the captured screen has
    // known pixels to compare with the preview.
    TestPattern pattern(0, 0);
    ASSERT_TRUE(WaitFor([&] { return pattern.Shown(); }));
    ASSERT_TRUE(app_.Start());
    // Moves Tessary to the right, off the pattern. SWP_NOSIZE makes the two zero sizes count for
    // nothing.
    SetWindowPos(app_.Hwnd(), nullptr, 500, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    FocusTarget focus;
    ASSERT_TRUE(focus.Start(250, 500, 300, 150));
    PressCombination({VK_CONTROL, VK_SHIFT, VK_F12});
    // The scroll bars are hidden until a picture exceeds the pane, so their appearance tells that
    // the screen capture has arrived.
    EXPECT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000));
    ASSERT_TRUE(app_.Restored());
    HWND vbar = GetDlgItem(app_.Hwnd(), IDC_VSCROLL), hbar = GetDlgItem(app_.Hwnd(), IDC_HSCROLL);
    RECT pane = app_.PaneRect();
    int minPos = -1, maxPos = -1;
    // The range ends where the last row of the picture reaches the bottom of the pane: a screen
    // 1080 high in a pane of 400 would give 680.
    GetScrollRange(vbar, SB_CTL, &minPos, &maxPos);
    EXPECT_EQ(0, minPos);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN) - (pane.bottom - pane.top), maxPos) << "image height minus pane height";
    GetScrollRange(hbar, SB_CTL, &minPos, &maxPos);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) - (pane.right - pane.left), maxPos);
    EXPECT_TRUE(WaitPreview(app_, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0))
        << "the screen's top-left corner, where the pattern is, at the pane's corner";
}

TEST_F(TessaryApp, TrayMenuOpensRightAlignedAtTheCursorAndStartsEachCapture) {
    TestPattern pattern(600, 250);
    ASSERT_TRUE(WaitFor([&] { return pattern.Shown(); }));
    ASSERT_TRUE(app_.Start());
    RECT rc = pattern.Rect();
    struct Item {
        // Get Screen has to come last. The pictures of the first two items fit the pane, so the
        // scroll bars that the last one waits for cannot be left over from an earlier round.
        const char* what;
        WORD key;
    } items[] = {{"Get Window", 'W'}, {"Get Area", 'A'}, {"Get Screen", 'S'}};
    for (const Item& item : items) {
        SCOPED_TRACE(item.what);
        // The pointer rests on the empty desktop; the menu opens where it is.
        ASSERT_TRUE(PointerTo(900, 500));
        app_.TrayMessage(WM_RBUTTONUP);
        HWND menu = nullptr;
        // #32768 is the window class of Windows popup menus. The search goes by class alone, so
        // the window found must also be visible before its position is read.
        ASSERT_TRUE(WaitFor([&] { return (menu = FindWindowA("#32768", nullptr)) != nullptr && IsWindowVisible(menu); }));
        RECT mr;
        GetWindowRect(menu, &mr);
        EXPECT_EQ(900, mr.right) << "the menu's right edge is at the pointer";
        EXPECT_EQ(500, mr.top) << "and its top";
        // A loose lower bound that does not depend on the exact item height: with a menu height of
        // 20 the popup must be taller than 6 * 20 / 2 = 60 pixels.
        EXPECT_GT(mr.bottom - mr.top, 6 * GetSystemMetrics(SM_CYMENU) / 2) << "six items";
        ASSERT_TRUE(ChooseFromMenu(item.key));
        if (item.key == 'W') {
            ASSERT_NO_FATAL_FAILURE(PickWindow(app_, rc));
            EXPECT_TRUE(WaitPreview(app_, kPatternWidth, kPatternHeight, 0, 0));
        } else if (item.key == 'A') {
            // The corners give 110 - 10 = 100 by 65 - 5 = 60 pixels, starting at 10, 5 in the
            // pattern, which is what the preview is checked for.
            ASSERT_NO_FATAL_FAILURE(SelectAreaByClicks(app_, {rc.left + 10, rc.top + 5}, {rc.left + 110, rc.top + 65},
                                                       {rc.left + 50, rc.top + 5}, RGB(0, 255, 255)));
            EXPECT_TRUE(WaitPreview(app_, 100, 60, 10, 5));
        } else {
            EXPECT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000));
            ASSERT_TRUE(app_.Restored());
        }
    }
    // Double click restores a minimised window.
    ShowWindowAsync(app_.Hwnd(), SW_MINIMIZE);
    // ShowWindowAsync returns before the window has been minimised; a double click sent too early
    // would find nothing to restore.
    ASSERT_TRUE(WaitFor([&] { return IsIconic(app_.Hwnd()) != FALSE; }));
    app_.TrayMessage(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(app_.Restored());
}

TEST_F(TessaryApp, QuitAsksToSaveACaptureAndEveryWayOutEndsTheProgram) {
    // Another program of ours, to see that the hooks went with the program: its keys and clicks
    // reach it, and the default screen key sends nothing to a window that stands where
    // Keytrap looks for Tessary's.
    FocusTarget other;
    // Started once and kept through all four rounds, so its counts of keys and clicks keep growing
    // from round to round.
    ASSERT_TRUE(other.Start(600, 450, 300, 150));
    enum Way { QuitButton, Escape, CloseBox, TrayQuit };
    for (Way way : {QuitButton, Escape, CloseBox, TrayQuit}) {
        SCOPED_TRACE(way);
        // Each round needs a process of its own because each one ends it; the fixture's app_ is
        // not used here.
        TessaryProcess app;
        ASSERT_TRUE(app.Start());
        // Two of the ways leave with an unsaved capture and two without, so the question and its
        // absence are both covered.
        bool withCapture = way == QuitButton || way == TrayQuit;
        if (withCapture) {
            ASSERT_TRUE(ClickButton(app, IDC_CAPTURE_SCREEN));
            ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app); }, 15000));
            ASSERT_TRUE(app.Restored());
        }
        // Kept so that IsWindow can still be asked about this handle once the program has ended.
        HWND main = app.Hwnd();
        ASSERT_TRUE(app.Foreground());
        switch (way) {
        case QuitButton: ASSERT_TRUE(ClickOn(GetDlgItem(main, IDCANCEL))); break;
        case Escape: Tap(VK_ESCAPE); break;
        case CloseBox: PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case TrayQuit:
            app.TrayMessage(WM_RBUTTONUP);
            ASSERT_TRUE(ChooseFromMenu('U'));
            break;
        }
        if (withCapture) {
            HWND prompt = app.WaitOwn(kDialogClassName, "Save?");
            ASSERT_NE(nullptr, prompt);
            EXPECT_EQ("Save Capture Before Exiting?", StaticTexts(prompt));
            ASSERT_TRUE(ClickOn(GetDlgItem(prompt, IDCANCEL)));  // quit without saving (OK runs the Save command)
        } else {
            EXPECT_EQ(nullptr, app.FindOwnShownOrNot(kDialogClassName, "Save?")) << "nothing to save, no question";
        }
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(main); }, 15000)) << "the main window is gone";
        EXPECT_TRUE(app.Exited(15000));
        EXPECT_TRUE(WaitFor([] { return ProcessesNamed("Tessary.exe") == 0; }, 5000)) << "no Tessary.exe is left";
        EXPECT_FALSE(app.TrayIconShown()) << "the tray icon is gone";

        RecordingDialog standIn;
        // Created only after the program has gone. It carries the main window's caption, so a hook
        // left behind would deliver its commands to it.
        ASSERT_TRUE(standIn.Create(kMainWindowCaption));
        ASSERT_TRUE(other.TakeFocus());
        // Read just before the input, since the counts from earlier rounds are still included;
        // only the increase says anything about this round.
        const LRESULT keyUps = other.KeyUps(VK_F12), clicks = other.MouseButtons();
        PressCombination({VK_CONTROL, VK_SHIFT, VK_F12});
        EXPECT_TRUE(WaitFor([&] { return other.KeyUps(VK_F12) > keyUps; })) << "the keys reach the other program";
        ASSERT_TRUE(ClickAt(other.Inside().x, other.Inside().y));
        // A click is a press and a release, so the count has to rise by at least two.
        EXPECT_TRUE(WaitFor([&] { return other.MouseButtons() >= clicks + 2; })) << "and so does a click";
        PumpMessages();
        EXPECT_TRUE(standIn.Commands().empty()) << "a hot key fired after Quit: Keytrap's keyboard hook stayed";
        EXPECT_TRUE(standIn.Of(WM_LBUTTONDOWN).empty()) << "the mouse hook stayed";
        standIn.Destroy();  // before the next start, which would take it for a running Tessary
        app.Stop();
    }
}

TEST_F(TessaryApp, PaletteDisplayCapturesScreenAndWindowInTheDisplaysColours) {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    const bool paletteDevice = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
    // Released before the skip, which returns from the test at once.
    ReleaseDC(nullptr, screen);
    if (bits != 8) GTEST_SKIP() << "needs an 8-bit display, as the test command's palette layer has";
    EXPECT_TRUE(paletteDevice);

    TestPattern pattern(600, 250);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(pattern.Hwnd()) != FALSE; }));
    ASSERT_TRUE(app_.Start());
    // On a palette display the preview shows the picture in the display's colours: each pixel
    // as the screen shows the same pixel of the pattern itself.
    auto asShown = [&](int x, int y) {
        // The rectangle is read anew at each call, so the comparison still holds after the pattern
        // is moved further down.
        RECT rc = pattern.Rect();
        return ScreenPixel(rc.left + x, rc.top + y);
    };

    const RECT rc = pattern.Rect();
    // Must be read before the capture starts: once the window is tracked, the blue frame covers
    // this very pixel.
    const COLORREF frameGround = asShown(kOnTheFrame.x, kOnTheFrame.y);  // the window's red without the frame
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_WINDOW));
    ASSERT_NO_FATAL_FAILURE(PickWindowAt(app_, {rc.left + kPickPoint.x, rc.top + kPickPoint.y},
                                         {rc.left + kOnTheFrame.x, rc.top + kOnTheFrame.y}, frameGround));
    EXPECT_TRUE(WaitPreview(app_, kPatternWidth, kPatternHeight, 0, 0, asShown));

    // In the corner, pixel x, y of the pattern is also pixel x, y of the screen, so asShown fits
    // the whole-screen capture with no offset. Moving Tessary to the right keeps the pattern
    // uncovered.
    SetWindowPos(pattern.Hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(app_.Hwnd(), nullptr, 500, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(ClickButton(app_, IDC_CAPTURE_SCREEN));
    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000));
    ASSERT_TRUE(app_.Restored());
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_TRUE(WaitPreview(app_, cx, cy, 0, 0, asShown));

    app_.Stop();  // quitting after captures on a palette display ends the program
}
