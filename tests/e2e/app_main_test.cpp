// Tessary.exe driven as a user drives it: started and stopped, its window, menu and tray icon,
// the information boxes, and the three captures from the buttons, the tray menu and the hot
// key, checked by the pixels that the preview shows on the screen.
#include "hotkeys/HotKeyFileWin.h"
#include "hotkeys/HotKeys.h"

#include "tests/support/PatternWindow.h"
#include "tests/support/TessaryDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;

const int kButtonIds[] = {1021, 1046, 1051, 1029, 1022, 1040, 1023, 2};
const UINT kAboutBoxCommand = 0x10;

// ---- A window of ours painted with a known, asymmetric pattern ----

const int kPatternWidth = 200, kPatternHeight = 150;

COLORREF PatternAt(int x, int y) {
    if (x < 20 && y < 20) return RGB(0, 0, 255);
    if (y >= 140) return RGB(255, 255, 255);
    return x < 100 ? RGB(255, 0, 0) : RGB(0, 160, 0);
}

const PatternArea kParts[] = {
    {{0, 0, 100, 140}, RGB(255, 0, 0)},
    {{100, 0, 200, 140}, RGB(0, 160, 0)},
    {{0, 140, 200, 150}, RGB(255, 255, 255)},
    {{0, 0, 20, 20}, RGB(0, 0, 255)},
};

class TestPattern {
public:
    TestPattern(int x, int y) : m_window("TessaryTestPattern", "Pattern", x, y, kPatternWidth, kPatternHeight, kParts) {}
    HWND Hwnd() const { return m_window.Hwnd(); }
    RECT Rect() const { return m_window.Rect(); }
    // The pattern is on the screen where it should be.
    bool Shown() const {
        RECT rc = Rect();
        PumpMessages();
        return ScreenPixel(rc.left + 5, rc.top + 5) == RGB(0, 0, 255) &&
               ScreenPixel(rc.left + 150, rc.top + 50) == RGB(0, 160, 0);
    }

private:
    PatternWindow m_window;
};

// ---- Tessary itself ----

struct ShownBox {
    HWND hwnd;
    std::string text;
};

BOOL CALLBACK CollectText(HWND child, LPARAM lParam) {
    char text[512] = "";
    char cls[32] = "";
    GetClassNameA(child, cls, sizeof cls);
    bool icon = (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    if (lstrcmpiA(cls, "Static") == 0 && !icon && GetWindowTextA(child, text, sizeof text) > 0) {
        auto* out = reinterpret_cast<std::string*>(lParam);
        if (!out->empty()) *out += "|";
        *out += text;
    }
    return TRUE;
}

std::string StaticTexts(HWND dialog) {
    std::string out;
    EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&out));
    return out;
}

// The colour that the pattern's pixel (x, y) should have in the preview.
using PatternColour = std::function<COLORREF(int x, int y)>;

// The preview shows an image of imageW x imageH whose pixel (x, y) is the pattern's pixel
// (x + dx, y + dy), at the place the pane gives an image of that size.
::testing::AssertionResult PreviewShowsPattern(const TessaryProcess& app, int imageW, int imageH, int dx, int dy,
                                               const PatternColour& colourAt = PatternAt) {
    RECT pane = app.PaneRect();
    int pw = pane.right - pane.left, ph = pane.bottom - pane.top;
    const POINT offset = app.PreviewOffset(imageW, imageH);
    const int ox = offset.x, oy = offset.y;
    // Image corners and the pattern's landmarks (its blue corner, red and green halves, white foot).
    std::vector<POINT> samples = {{0, 0}, {imageW - 1, 0}, {0, imageH - 1}, {imageW - 1, imageH - 1}};
    for (POINT p : std::vector<POINT>{{2, 2}, {19, 19}, {20, 5}, {50, 60}, {99, 60}, {100, 60}, {190, 100}, {10, 145}, {199, 149}})
        samples.push_back({p.x - dx, p.y - dy});
    for (POINT p : samples) {
        if (p.x < 0 || p.y < 0 || p.x >= imageW || p.y >= imageH || p.x >= pw || p.y >= ph) continue;
        if (p.x + dx >= kPatternWidth || p.y + dy >= kPatternHeight) continue;
        COLORREF want = colourAt(p.x + dx, p.y + dy);
        COLORREF got = ScreenPixel(pane.left + ox + p.x, pane.top + oy + p.y);
        if (got != want)
            return ::testing::AssertionFailure() << "image pixel (" << p.x << "," << p.y << ") shows " << std::hex << got
                                                 << " instead of " << want;
    }
    // Just outside a centred image the pane shows no picture: the captured size is right.
    if (ox > 0) {
        COLORREF left = ScreenPixel(pane.left + ox - 1, pane.top + oy + imageH / 2);
        COLORREF right = ScreenPixel(pane.left + ox + imageW, pane.top + oy + imageH / 2);
        COLORREF below = ScreenPixel(pane.left + ox + imageW / 2, pane.top + oy + imageH);
        // The pane's own ground, at its corner; on a palette display it may share a colour with
        // the pattern, and then it says nothing.
        COLORREF ground = ScreenPixel(pane.left + 1, pane.top + 1);
        for (COLORREF c : {left, right, below})
            if (c != ground && (c == colourAt(0, 50) || c == colourAt(150, 50) || c == colourAt(50, 145)))
                return ::testing::AssertionFailure() << "the picture reaches beyond " << imageW << " x " << imageH;
    }
    return ::testing::AssertionSuccess();
}

bool WaitPreview(const TessaryProcess& app, int imageW, int imageH, int dx, int dy,
                 const PatternColour& colourAt = PatternAt) {
    return WaitFor([&] { return PreviewShowsPattern(app, imageW, imageH, dx, dy, colourAt); }, 15000);
}

// The first click's anchor is the cursor when Tessary handles the hook's post: the mouse
// must stay until Tessary has taken it.
void SettleAfterClick(const TessaryProcess& app) {
    WaitForInputIdle(app.Process(), 2000);
    WaitFor([] { return false; }, 150);
}

// Capture Window once it runs: the window under the cursor is framed, and a click on it takes it.
void PickWindow(const TessaryProcess& app, const RECT& rc) {
    ASSERT_TRUE(WaitFor([&] { return IsIconic(app.Hwnd()) != FALSE; }));
    SendMouse(0, rc.left + 150, rc.top + 70);
    // Tracking frames the window under the cursor in blue, just inside its edges.
    ASSERT_TRUE(WaitFor([&] { return ScreenPixel(rc.left + 2, rc.top + 70) == RGB(0, 0, 255); }, 10000));
    Click(rc.left + 150, rc.top + 70);
    ASSERT_TRUE(app.Restored());
}

// Capture Window from its button, on the window at rc.
void CaptureWindowByButton(const TessaryProcess& app, const RECT& rc) {
    ASSERT_TRUE(app.Foreground());
    ClickCentre(GetDlgItem(app.Hwnd(), kCaptureWindowButton));
    ASSERT_NO_FATAL_FAILURE(PickWindow(app, rc));
}

class TessaryApp : public ::testing::Test {
protected:
    void TearDown() override { app_.Stop(); }
    TessaryProcess app_;
};

}  // namespace

TEST_F(TessaryApp, StartsWithItsWindowButtonsMenuTrayIconAndDefaultHotKeys) {
    const std::string keyFile = HotKeyFilePathWin();
    DeleteFileA(keyFile.c_str());
    ASSERT_TRUE(app_.Start());
    HWND main = app_.Hwnd();
    char cls[32] = "";
    GetClassNameA(main, cls, sizeof cls);
    EXPECT_STREQ("#32770", cls);
    for (int id : kButtonIds) {
        HWND button = GetDlgItem(main, id);
        ASSERT_NE(nullptr, button) << id;
        EXPECT_EQ(BS_OWNERDRAW, GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) << id;
        EXPECT_TRUE(IsWindowVisible(button)) << id;
    }
    EXPECT_NE(nullptr, GetMenu(main)) << "the menu bar (its items open in the information test)";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, kVScrollId))) << "no image yet: no scroll bars";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(main, kHScrollId)));
    EXPECT_TRUE(WaitFor([&] { return app_.TrayIconShown(); }, 5000));

    HotKeys kinds[kHotKeyKinds];
    ReadHotKeyRecords(keyFile, kinds);
    for (int kind = HK_SCREEN; kind <= HK_EDIT; ++kind) {
        const HotKeys& want = DefaultHotKeys(kind);
        EXPECT_EQ(want.m_nCount, kinds[kind - 1].m_nCount) << kind;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(want.m_wKey[k], kinds[kind - 1].m_wKey[k]) << kind;
    }
    HANDLE file = CreateFileA(keyFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    EXPECT_EQ(248u, GetFileSize(file, nullptr));
    CloseHandle(file);
}

TEST_F(TessaryApp, SecondStartSaysAlreadyRunningAndTheFirstKeepsWorking) {
    ASSERT_TRUE(app_.Start());
    TessaryProcess second;
    std::string exe = ProgramFolder() + "\\Tessary.exe";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, ProgramFolder().c_str(), &si, &pi));
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        HWND hwnd = nullptr;
        while ((hwnd = FindWindowExA(nullptr, hwnd, "#32770", "")) != nullptr) {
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
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 15000))
        << "the second copy ends by itself";
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    EXPECT_TRUE(IsWindow(app_.Hwnd()));
    EXPECT_TRUE(app_.TrayIconShown()) << "the first copy's tray icon stays";
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), 1022));  // the first copy still captures
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(GetDlgItem(app_.Hwnd(), kVScrollId)) != FALSE; }, 15000));
}

TEST_F(TessaryApp, InformationBoxesOpenAndCloseWithOkEnterAndEscape) {
    ASSERT_TRUE(app_.Start());
    HWND main = app_.Hwnd();
    struct Box {
        const char* caption;
        const char* text;
        void (*open)(const TessaryProcess&);
    } boxes[] = {
        {"About Tessary", "Tessary Version 4.6",
         [](const TessaryProcess& a) { PostMessageA(a.Hwnd(), WM_SYSCOMMAND, kAboutBoxCommand, 0); }},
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
            HWND box = app_.WaitOwn("#32770", b.caption);
            ASSERT_NE(nullptr, box);
            EXPECT_EQ(b.text, StaticTexts(box));
            ASSERT_TRUE(WaitFor([&] { SetForegroundWindow(box); return GetForegroundWindow() == box; }, 5000));
            if (how == ByOk) ClickCentre(GetDlgItem(box, IDOK));
            else Tap(how == ByEnter ? VK_RETURN : VK_ESCAPE);
            EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, 5000));
            EXPECT_TRUE(IsWindow(main)) << "back to the main window";
        }
    }
}

TEST_F(TessaryApp, CaptureWindowByButtonAndClickShowsThatWindow) {
    TestPattern pattern(600, 250);
    ASSERT_TRUE(WaitFor([&] { return pattern.Shown(); }));
    ASSERT_TRUE(app_.Start());
    ASSERT_NO_FATAL_FAILURE(CaptureWindowByButton(app_, pattern.Rect()));
    EXPECT_TRUE(WaitPreview(app_, kPatternWidth, kPatternHeight, 0, 0)) << PreviewShowsPattern(app_, kPatternWidth, kPatternHeight, 0, 0).message();
    EXPECT_TRUE(pattern.Shown()) << "the highlight is gone from the window";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(app_.Hwnd(), kVScrollId)));
}

TEST_F(TessaryApp, SelectAreaByTwoClicksInEitherDirection) {
    TestPattern pattern(600, 250);
    ASSERT_TRUE(WaitFor([&] { return pattern.Shown(); }));
    ASSERT_TRUE(app_.Start());
    RECT rc = pattern.Rect();
    struct Drag {
        const char* what;
        POINT first, second;
    } drags[] = {
        {"top-left to bottom-right", {rc.left + 40, rc.top + 10}, {rc.left + 160, rc.top + 100}},
        {"bottom-right to top-left", {rc.left + 160, rc.top + 100}, {rc.left + 40, rc.top + 10}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(app_.Foreground());
        ClickCentre(GetDlgItem(app_.Hwnd(), 1046));
        ASSERT_TRUE(WaitFor([&] { return IsIconic(app_.Hwnd()) != FALSE; }));
        Click(d.first.x, d.first.y);
        SettleAfterClick(app_);
        SendMouse(0, d.second.x, d.second.y);
        // The band is drawn inverted on the screen: red becomes cyan along its top edge.
        int edgeY = rc.top + 10;
        ASSERT_TRUE(WaitFor([&] { return ScreenPixel(rc.left + 70, edgeY) == RGB(0, 255, 255); }, 5000))
            << std::hex << ScreenPixel(rc.left + 70, edgeY);
        EXPECT_EQ(RGB(255, 0, 0), ScreenPixel(rc.left + 70, edgeY + 3)) << "only the one-pixel frame is inverted";
        Click(d.second.x, d.second.y);
        ASSERT_TRUE(app_.Restored());
        EXPECT_TRUE(WaitPreview(app_, 120, 90, 40, 10)) << PreviewShowsPattern(app_, 120, 90, 40, 10).message();
        EXPECT_TRUE(WaitFor([&] { return ScreenPixel(rc.left + 70, edgeY) == RGB(255, 0, 0); }))
            << "after the selection the screen is restored";
    }
}

TEST_F(TessaryApp, ScreenHotKeyFromAnotherProgramCapturesTheWholeScreen) {
    TestPattern pattern(0, 0);
    ASSERT_TRUE(WaitFor([&] { return pattern.Shown(); }));
    ASSERT_TRUE(app_.Start());
    SetWindowPos(app_.Hwnd(), nullptr, 500, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    std::string exe = ProgramFolder() + "\\focus_target.exe";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION target = {};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &target));
    HWND focus = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (focus = FindWindowA("TessaryFocusTarget", "Focus Target")) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return SendMessageA(focus, WM_APP + 6, 0, 0) != 0; }));
    SetWindowPos(focus, nullptr, 250, 500, 300, 150, SWP_NOZORDER);

    SendKey(VK_CONTROL, false);
    SendKey(VK_SHIFT, false);
    SendKey(VK_F12, false);
    SendKey(VK_F12, true);
    SendKey(VK_SHIFT, true);
    SendKey(VK_CONTROL, true);
    HWND vbar = GetDlgItem(app_.Hwnd(), kVScrollId), hbar = GetDlgItem(app_.Hwnd(), kHScrollId);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(vbar) && IsWindowVisible(hbar); }, 15000));
    ASSERT_TRUE(app_.Restored());
    RECT pane = app_.PaneRect();
    int minPos = -1, maxPos = -1;
    GetScrollRange(vbar, SB_CTL, &minPos, &maxPos);
    EXPECT_EQ(0, minPos);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN) - (pane.bottom - pane.top), maxPos) << "image height minus pane height";
    GetScrollRange(hbar, SB_CTL, &minPos, &maxPos);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) - (pane.right - pane.left), maxPos);
    EXPECT_TRUE(WaitPreview(app_, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0))
        << "the screen's top-left corner, where the pattern is, at the pane's corner: "
        << PreviewShowsPattern(app_, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0).message();

    PostMessageA(focus, WM_APP + 5, 0, 0);
    WaitForSingleObject(target.hProcess, 10000);
    CloseHandle(target.hProcess);
    CloseHandle(target.hThread);
}

TEST_F(TessaryApp, TrayMenuOpensRightAlignedAtTheCursorAndStartsEachCapture) {
    TestPattern pattern(600, 250);
    ASSERT_TRUE(WaitFor([&] { return pattern.Shown(); }));
    ASSERT_TRUE(app_.Start());
    RECT rc = pattern.Rect();
    struct Item {
        const char* what;
        WORD key;
    } items[] = {{"Get Window", 'W'}, {"Get Area", 'A'}, {"Get Screen", 'S'}};
    for (const Item& item : items) {
        SCOPED_TRACE(item.what);
        // A click on the empty desktop puts the cursor there for every program (a bare move may
        // reach Tessary late under Wine); the menu opens where the cursor is.
        Click(900, 500);
        ASSERT_TRUE(WaitFor([] { POINT p; return GetCursorPos(&p) && p.x == 900 && p.y == 500; }, 5000));
        app_.TrayMessage(WM_RBUTTONUP);
        HWND menu = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (menu = FindWindowA("#32768", nullptr)) != nullptr && IsWindowVisible(menu); }));
        RECT mr;
        GetWindowRect(menu, &mr);
        // Right-aligned at the cursor as Tessary reads it; under Wine that reading may still hold
        // an earlier position, so only the side of the cursor is checked.
        EXPECT_LE(mr.right, 901) << "the menu opens to the left of the cursor";
        EXPECT_GT(mr.bottom - mr.top, 6 * GetSystemMetrics(SM_CYMENU) / 2) << "six items";
        ASSERT_TRUE(ChooseFromMenu(item.key));
        if (item.key == 'W') {
            ASSERT_NO_FATAL_FAILURE(PickWindow(app_, rc));
            EXPECT_TRUE(WaitPreview(app_, kPatternWidth, kPatternHeight, 0, 0));
        } else if (item.key == 'A') {
            ASSERT_TRUE(WaitFor([&] { return IsIconic(app_.Hwnd()) != FALSE; }));
            Click(rc.left + 10, rc.top + 5);
            SettleAfterClick(app_);
            SendMouse(0, rc.left + 110, rc.top + 65);
            WaitFor([&] { return ScreenPixel(rc.left + 50, rc.top + 5) == RGB(0, 255, 255); }, 5000);
            Click(rc.left + 110, rc.top + 65);
            ASSERT_TRUE(app_.Restored());
            EXPECT_TRUE(WaitPreview(app_, 100, 60, 10, 5));
        } else {
            HWND vbar = GetDlgItem(app_.Hwnd(), kVScrollId);
            EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(vbar) != FALSE; }, 15000));
            ASSERT_TRUE(app_.Restored());
        }
    }
    // Double click restores a minimised window.
    ShowWindowAsync(app_.Hwnd(), SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(app_.Hwnd()) != FALSE; }));
    app_.TrayMessage(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(app_.Restored());
}

TEST_F(TessaryApp, QuitAsksToSaveACaptureAndEveryWayOutEndsTheProgram) {
    enum Way { QuitButton, Escape, CloseBox, TrayQuit };
    for (Way way : {QuitButton, Escape, CloseBox, TrayQuit}) {
        SCOPED_TRACE(way);
        TessaryProcess app;
        ASSERT_TRUE(app.Start());
        bool withCapture = way == QuitButton || way == TrayQuit;
        if (withCapture) {
            ASSERT_TRUE(app.Foreground());
            ClickCentre(GetDlgItem(app.Hwnd(), 1022));
            ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(GetDlgItem(app.Hwnd(), kVScrollId)) != FALSE; }, 15000));
            ASSERT_TRUE(app.Restored());
        }
        HWND main = app.Hwnd();
        ASSERT_TRUE(app.Foreground());
        switch (way) {
        case QuitButton: ClickCentre(GetDlgItem(main, IDCANCEL)); break;
        case Escape: Tap(VK_ESCAPE); break;
        case CloseBox: PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case TrayQuit:
            app.TrayMessage(WM_RBUTTONUP);
            ASSERT_TRUE(ChooseFromMenu('U'));
            break;
        }
        if (withCapture) {
            HWND prompt = app.WaitOwn("#32770", "Save?");
            ASSERT_NE(nullptr, prompt);
            EXPECT_EQ("Save Capture Before Exiting?", StaticTexts(prompt));
            ClickCentre(GetDlgItem(prompt, IDCANCEL));  // quit without saving (OK runs the Save command)
        } else {
            EXPECT_EQ(nullptr, app.FindOwnShownOrNot("#32770", "Save?")) << "nothing to save, no question";
        }
        EXPECT_TRUE(app.Exited(15000));
        EXPECT_FALSE(app.TrayIconShown()) << "the tray icon is gone";
        app.Stop();
    }
}

TEST_F(TessaryApp, PaletteDisplayCapturesScreenAndWindowInTheDisplaysColours) {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    const bool paletteDevice = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
    ReleaseDC(nullptr, screen);
    if (bits != 8) GTEST_SKIP() << "needs an 8-bit display, as the test command's palette layer has";
    EXPECT_TRUE(paletteDevice);

    TestPattern pattern(600, 250);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(pattern.Hwnd()) != FALSE; }));
    ASSERT_TRUE(app_.Start());
    // On a palette display the preview shows the picture in the display's colours: each pixel
    // as the screen shows the same pixel of the pattern itself.
    auto asShown = [&](int x, int y) {
        RECT rc = pattern.Rect();
        return ScreenPixel(rc.left + x, rc.top + y);
    };

    ASSERT_NO_FATAL_FAILURE(CaptureWindowByButton(app_, pattern.Rect()));
    EXPECT_TRUE(WaitPreview(app_, kPatternWidth, kPatternHeight, 0, 0, asShown))
        << PreviewShowsPattern(app_, kPatternWidth, kPatternHeight, 0, 0, asShown).message();

    SetWindowPos(pattern.Hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(app_.Hwnd(), nullptr, 500, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), 1022));
    HWND vbar = GetDlgItem(app_.Hwnd(), kVScrollId);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(vbar) != FALSE; }, 15000));
    ASSERT_TRUE(app_.Restored());
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_TRUE(WaitPreview(app_, cx, cy, 0, 0, asShown)) << PreviewShowsPattern(app_, cx, cy, 0, 0, asShown).message();

    app_.Stop();  // quitting after captures on a palette display ends the program
}
