// The edit windows driven as a user drives them: a window of ours with a known pattern is
// captured with Capture Window, Edit opens edit windows on it, their menus are used with ALT and
// the underlined letters, crops are picked with two clicks, the Resize dialog is typed into, and
// Save in an edit window's File menu writes a file through the main window's file dialog. Every
// file is decoded with an independent decoder and compared with the pattern transformed here.
#include "tests/support/EditSteps.h"
#include "tests/support/PatternSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace edit_steps;

// ---- The pattern: pure colours that every depth keeps, and one that 4 bits cannot show ----

namespace session = tessary_e2e::pattern_session;

const int kW = session::kPatternW, kH = session::kPatternH;
const COLORREF kOrange = RGB(200, 120, 40);

// The session's pattern with an orange area on top.
static_assert(sizeof session::kAreas / sizeof session::kAreas[0] == 5, "every area of the session's pattern");
const PatternArea kAreas[] = {
    session::kAreas[0], session::kAreas[1], session::kAreas[2], session::kAreas[3], session::kAreas[4],
    {{100, 30, 140, 70}, kOrange},
};

COLORREF PatternAt(int x, int y) { return session::AreaColourAt(kAreas, x, y); }

// A picture as a function of its pixel, with its size.
struct Expected {
    int w, h;
    std::function<COLORREF(int, int)> at;
};

Expected Pattern() { return {kW, kH, PatternAt}; }
Expected Mirrored(const Expected& e) {
    return {e.w, e.h, [e](int x, int y) { return e.at(e.w - 1 - x, y); }};
}
// A quarter turn clockwise: pixel (x, y) of the result is pixel (y, h - 1 - x) of the input.
Expected Rotated(const Expected& e) {
    return {e.h, e.w, [e](int x, int y) { return e.at(y, e.h - 1 - x); }};
}
Expected Cut(const Expected& e, const RECT& rc) {
    return {WidthOf(rc), HeightOf(rc), [e, rc](int x, int y) { return e.at(rc.left + x, rc.top + y); }};
}

// Every pixel of the file is the expected one.
void ExpectPixels(const std::vector<unsigned char>& file, const Expected& want, const char* what) {
    Picture picture;
    ASSERT_TRUE(Decode(file, &picture)) << what << ": " << stbi_failure_reason();
    ASSERT_EQ(want.w, picture.w) << what;
    ASSERT_EQ(want.h, picture.h) << what;
    int wrong = 0;
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x)
            if (picture.At(x, y) != want.at(x, y) && wrong++ < 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << picture.At(x, y)
                              << ", not " << want.at(x, y);
    EXPECT_EQ(0, wrong) << what;
}

// A stretch of the pattern to W x H: every pixel whose neighbourhood maps into one area of the
// pattern has that area's colour (how a stretch picks pixels at the areas' edges is its own).
void ExpectStretched(const std::vector<unsigned char>& file, int W, int H) {
    Picture picture;
    ASSERT_TRUE(Decode(file, &picture)) << stbi_failure_reason();
    ASSERT_EQ(W, picture.w);
    ASSERT_EQ(H, picture.h);
    int wrong = 0, checked = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int x0 = std::max(0, (x - 1) * kW / W), x1 = std::min(kW - 1, (x + 2) * kW / W);
            const int y0 = std::max(0, (y - 1) * kH / H), y1 = std::min(kH - 1, (y + 2) * kH / H);
            const COLORREF c = PatternAt(x0, y0);
            bool uniform = true;
            for (int sy = y0; sy <= y1 && uniform; ++sy)
                for (int sx = x0; sx <= x1 && uniform; ++sx) uniform = PatternAt(sx, sy) == c;
            if (!uniform) continue;
            ++checked;
            if (picture.At(x, y) != c && wrong++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << picture.At(x, y) << ", not " << c;
        }
    EXPECT_EQ(0, wrong);
    EXPECT_GT(checked, W * H / 2) << "most pixels lie inside an area";
}

// Samples of a picture: its corners and a grid, those that lie on the screen at the origin.
std::vector<POINT> SamplesOf(const Expected& e, int originX, int originY) {
    std::vector<POINT> out;
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    for (int gy = 0; gy <= 4; ++gy)
        for (int gx = 0; gx <= 4; ++gx) {
            const POINT p = {(e.w - 1) * gx / 4, (e.h - 1) * gy / 4};
            if (originX + p.x < cx - 1 && originY + p.y < cy - 1) out.push_back(p);
        }
    return out;
}

// Samples away from the areas' edges, for pictures whose edges a stretch may move.
std::vector<POINT> InnerSamples(const std::vector<POINT>& all, const Expected& e) {
    std::vector<POINT> out;
    for (POINT p : all) {
        bool uniform = true;
        for (int dy = -3; dy <= 3 && uniform; ++dy)
            for (int dx = -3; dx <= 3 && uniform; ++dx) {
                const int x = std::min(std::max(0, static_cast<int>(p.x) + dx), e.w - 1);
                const int y = std::min(std::max(0, static_cast<int>(p.y) + dy), e.h - 1);
                uniform = e.at(x, y) == e.at(p.x, p.y);
            }
        if (uniform) out.push_back(p);
    }
    return out;
}

Expected Stretched(int W, int H) {
    return {W, H, [W, H](int x, int y) { return PatternAt(x * kW / W, y * kH / H); }};
}

const POINT kPureSamples[] = {{40, 50}, {90, 20}, {40, 110}, {140, 110}, {10, 10}};

bool PaletteDisplay() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits < 16;
}

class EditE2e : public ::testing::Test {
protected:
    void TearDown() override { app_.Stop(); }

    void StartAndCapture() {
        ASSERT_TRUE(WaitFor([&] { return ScreenPixel(pattern_.Rect().left + 10, pattern_.Rect().top + 10) ==
                                         PatternAt(10, 10) || PaletteDisplay(); }));
        ASSERT_TRUE(app_.Start());
        ASSERT_NO_FATAL_FAILURE(robot_.CaptureWindowAt(pattern_.Rect(), PatternAt(2, kH / 2)));
    }

    // Two clicks in the edit window's client area, given relative to the client's origin, with a
    // move between them as a hand makes it.
    void CropByClicks(HWND hwndEdit, POINT first, POINT second) {
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwndEdit, 'D', 'C'));
        const RECT client = ClientOnScreen(hwndEdit);
        ASSERT_TRUE(XClick(client.left + first.x, client.top + first.y)) << "xdotool clicks";
        ASSERT_TRUE(XMove(client.left + (first.x + second.x) / 2, client.top + (first.y + second.y) / 2));
        ASSERT_TRUE(XClick(client.left + second.x, client.top + second.y));
    }

    // The Resize dialog: its two fields are number fields of ours, the first dialog of a slot
    // proposes the capture's size; the texts are typed (empty: the field cleared), then OK.
    void ResizeTo(HWND hwndEdit, const char* width, const char* height, bool firstOfSlot) {
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwndEdit, 'D', 'R'));
        HWND dialog = app_.WaitOwn(kDialogClassName, "ReSize");
        ASSERT_NE(nullptr, dialog) << "the Resize dialog opens";
        const int ids[] = {kResizeWidth, kResizeHeight};
        const char* texts[] = {width, height};
        for (int i = 0; i < 2; ++i) {
            HWND field = GetDlgItem(dialog, ids[i]);
            ASSERT_NE(nullptr, field);
            char cls[64] = "";
            GetClassNameA(field, cls, sizeof cls);
            EXPECT_STREQ("TessaryNumberField", cls) << "not the program's edit windows";
            char shown[64] = "";
            SendMessageA(field, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
            if (firstOfSlot) {
                EXPECT_STREQ(i == 0 ? "160" : "120", shown) << "the capture's size is proposed";
            }
            ClickCentre(field);
            ASSERT_TRUE(WaitFor([&] { return app_.FocusWindow() == field; }, 5000)) << "the field takes the focus";
            SendMessageA(field, EM_SETSEL, 0, -1);
            Tap(VK_DELETE);
            TypeText(texts[i]);
            ASSERT_TRUE(WaitFor([&] {
                SendMessageA(field, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
                return std::string(shown) == texts[i];
            }, 5000)) << "typed: " << shown;
        }
        ClickCentre(GetDlgItem(dialog, IDOK));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "the dialog closes";
    }

    // The edit window shows the picture at its client origin, as a user sees it on the screen.
    bool WindowShows(HWND hwndEdit, const Expected& want, bool inner = false) const {
        const RECT client = ClientOnScreen(hwndEdit);
        std::vector<POINT> samples = SamplesOf(want, client.left, client.top);
        if (inner) samples = InnerSamples(samples, want);
        for (POINT p : samples) {
            if (p.x >= WidthOf(client) || p.y >= HeightOf(client)) continue;
            if (ScreenPixel(client.left + p.x, client.top + p.y) != want.at(p.x, p.y)) return false;
        }
        return true;
    }

    void WaitShows(HWND hwndEdit, const Expected& want, bool inner = false) {
        ASSERT_TRUE(WaitFor([&] { return WindowShows(hwndEdit, want, inner); }, 10000)) << "the window shows the picture";
    }

    // Width and height that the window adds around its client area, as it is now.
    static SIZE Frame(HWND hwnd) {
        RECT window, client;
        GetWindowRect(hwnd, &window);
        GetClientRect(hwnd, &client);
        return SIZE{WidthOf(window) - WidthOf(client), HeightOf(window) - HeightOf(client)};
    }

    PatternWindow pattern_{"TessaryEditPattern", "Edit Pattern", 620, 40, kW, kH, kAreas};
    TessaryProcess app_;
    EditRobot robot_{app_};
};

TEST_F(EditE2e, NothingToEditThenFiveWindowsTheSixthRefusedFreedIndexReusedAndLastCloseReturns) {
    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kEditButton));
    EXPECT_EQ("Nothing To Edit! Capture An Image First", AnswerBox(app_, "Error", IDOK));
    EXPECT_TRUE(EditWindows(app_).empty()) << "nothing opens without an image";

    ASSERT_NO_FATAL_FAILURE(robot_.CaptureWindowAt(pattern_.Rect(), PatternAt(2, kH / 2)));
    HWND windows[5] = {};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        windows[i] = robot_.PressEdit();
        ASSERT_NE(nullptr, windows[i]) << "edit window " << i << " opens";
        EXPECT_EQ(i, SlotOf(windows[i]));
        EXPECT_EQ(static_cast<LONG>(WS_OVERLAPPEDWINDOW), GetWindowLongA(windows[i], GWL_STYLE) & WS_OVERLAPPEDWINDOW);
    }
    auto sixthRefused = [&] {
        ASSERT_TRUE(app_.Foreground());
        ClickCentre(GetDlgItem(app_.Hwnd(), kEditButton));
        EXPECT_EQ("Only 5 edit windows may be open at a time.", AnswerBox(app_, "", IDOK));
        EXPECT_EQ(5u, EditWindows(app_).size());
    };
    sixthRefused();

    // Window 1 closed with Quit, window 3 with the system's close (ALT+F4): the next windows
    // take the lowest free indices, and the count is back at five.
    ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(windows[1]));
    ASSERT_TRUE(app_.Foreground(windows[3]));
    SendKey(VK_MENU, false);
    Tap(VK_F4);
    SendKey(VK_MENU, true);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(windows[3]); }, 10000)) << "ALT+F4 closes it";
    windows[1] = robot_.PressEdit();
    ASSERT_NE(nullptr, windows[1]);
    EXPECT_EQ(1, SlotOf(windows[1])) << "the freed index 1, not 5";
    windows[3] = robot_.PressEdit();
    ASSERT_NE(nullptr, windows[3]);
    EXPECT_EQ(3, SlotOf(windows[3]));
    sixthRefused();

    // All closed, in another order: the main window takes the commands again, and its next edit
    // window starts a new set at index 0.
    for (int i : {2, 0, 4, 1, 3}) ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(windows[i])) << i;
    EXPECT_TRUE(EditWindows(app_).empty());
    DWORD_PTR answer = 0;
    EXPECT_NE(0, SendMessageTimeoutA(app_.Hwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) << "the main window answers";
    HWND again = robot_.PressEdit();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(0, SlotOf(again));
    ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(again));
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kEditButton));  // one more window: no loop is left over
    HWND last = nullptr;
    ASSERT_TRUE(WaitFor([&] { return !(EditWindows(app_).empty()) && (last = EditWindows(app_).front()); }, 10000));
    EXPECT_EQ(0, SlotOf(last));
}


// Crops in both directions and past the image's edge, and stretches to a typed size, to the
// smallest and to the largest: five windows on one capture, each saved once.
TEST_F(EditE2e, CropAndResizeSaveTheCutAndStretchedPattern) {
    StartAndCapture();
    const std::string folder = TestFolder("edit_e2e");
    HWND windows[5] = {};
    for (HWND& hwnd : windows) {
        hwnd = robot_.PressEdit();
        ASSERT_NE(nullptr, hwnd);
        WaitShows(hwnd, Pattern());
    }
    const RECT inside = {30, 10, 130, 90};
    struct CropCase {
        const char* name;
        POINT first, second;
        bool enlarge;  // the user first makes the window larger than its image
        RECT cut;
    } crops[] = {
        {"crop_down", {30, 10}, {130, 90}, false, inside},
        {"crop_up", {130, 90}, {30, 10}, false, inside},
        {"crop_past_edge", {100, 50}, {kW + 40, kH + 30}, true, {100, 50, kW, kH}},
    };
    for (int i = 0; i < 3; ++i) {
        const CropCase& c = crops[i];
        SCOPED_TRACE(c.name);
        HWND hwnd = windows[i];
        ASSERT_TRUE(app_.Foreground(hwnd));
        if (c.enlarge) {
            SetWindowPos(hwnd, nullptr, 0, 0, kW + 100 + Frame(hwnd).cx, kH + 80 + Frame(hwnd).cy, SWP_NOMOVE | SWP_NOZORDER);
            ASSERT_TRUE(WaitFor([&] {
                const RECT client = ClientOnScreen(hwnd);
                return ScreenPixel(client.left + kW + 40, client.top + kH + 30) == RGB(0, 0, 0);
            })) << "beyond the image the window is black";
        }
        ASSERT_NO_FATAL_FAILURE(CropByClicks(hwnd, c.first, c.second));
        const Expected cut = Cut(Pattern(), c.cut);
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, cut));
        RECT rc;
        GetWindowRect(hwnd, &rc);
        EXPECT_EQ(std::max<int>(WidthOf(c.cut) + Frame(hwnd).cx, GetSystemMetrics(SM_CXMINTRACK)), WidthOf(rc))
            << "the window takes the cut's width (or the narrowest a window can be)";
        ExpectPixels(robot_.SaveFromEdit(hwnd, 1, folder + c.name, ".bmp"), cut, c.name);
        ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(hwnd));  // the next window is the one in front
    }

    struct ResizeCase {
        const char* name;
        const char *width, *height;
        int W, H;
    } resizes[] = {
        {"resize_typed", "80", "60", 80, 60},
        {"resize_empty", "", "", 1, 1},
    };
    for (int i = 0; i < 2; ++i) {
        const ResizeCase& c = resizes[i];
        SCOPED_TRACE(c.name);
        HWND hwnd = windows[3 + i];
        ASSERT_NO_FATAL_FAILURE(ResizeTo(hwnd, c.width, c.height, true));
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, Stretched(c.W, c.H), true));
        RECT rc;
        GetWindowRect(hwnd, &rc);
        EXPECT_EQ(std::max<int>(c.W + Frame(hwnd).cx, GetSystemMetrics(SM_CXMINTRACK)), WidthOf(rc))
            << "the window takes the new width (or the narrowest a window can be)";
        const std::vector<unsigned char> file = robot_.SaveFromEdit(hwnd, 1, folder + c.name, ".bmp");
        if (c.W > 1) ExpectStretched(file, c.W, c.H);
        Picture picture;
        ASSERT_TRUE(Decode(file, &picture));
        EXPECT_EQ(c.W, picture.w);
        EXPECT_EQ(c.H, picture.h);
        ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(hwnd));
    }
}

// Larger than the screen; then mirror, rotate and the colour depths one after the other in one
// window, each result saved.
TEST_F(EditE2e, OversizeMirrorRotateAndDepthsSaveTheirPictures) {
    StartAndCapture();
    const std::string folder = TestFolder("edit_e2e");
    HWND big = robot_.PressEdit();
    ASSERT_NE(nullptr, big);
    HWND hwnd = robot_.PressEdit();
    ASSERT_NE(nullptr, hwnd);
    WaitShows(hwnd, Pattern());

    {
        SCOPED_TRACE("oversize");
        ASSERT_NO_FATAL_FAILURE(ResizeTo(big, "5000", "4000", true));
        const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
        ASSERT_NO_FATAL_FAILURE(WaitShows(big, Stretched(cx, cy), true));
        ExpectStretched(robot_.SaveFromEdit(big, 1, folder + "oversize", ".bmp"), cx, cy);
        ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(big));
    }

    Expected now = Pattern();
    {
        SCOPED_TRACE("mirror");
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'D', 'M'));
        now = Mirrored(now);
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, now));
        ExpectPixels(robot_.SaveFromEdit(hwnd, 1, folder + "mirror", ".bmp"), now, "mirror");
    }
    {
        SCOPED_TRACE("rotate");
        const SIZE frame = Frame(hwnd);
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'D', 'O'));
        now = Rotated(now);
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, now));
        RECT rc;
        GetWindowRect(hwnd, &rc);
        EXPECT_EQ(kH + frame.cx, WidthOf(rc)) << "the window's size follows";
        EXPECT_EQ(kW + frame.cy, HeightOf(rc));
        ExpectPixels(robot_.SaveFromEdit(hwnd, 1, folder + "rotate", ".bmp"), now, "rotate");
        // The saved picture is the main window's image: a new edit window shows all of it.
        HWND next = robot_.PressEdit();
        ASSERT_NE(nullptr, next);
        ASSERT_NO_FATAL_FAILURE(WaitShows(next, now));
        RECT client;
        GetClientRect(next, &client);
        EXPECT_EQ(kH, WidthOf(client)) << "the new window has the rotated picture's size";
        ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(next));
    }
    {
        SCOPED_TRACE("4 bits");
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'O', '4'));
        const RECT client = ClientOnScreen(hwnd);
        // The orange area cannot be shown in 16 colours; the pure colours stay.
        const POINT orange = {kH - 1 - 50, kW - 1 - 120};  // pattern (120, 50) after mirror and rotate
        ASSERT_EQ(kOrange, now.at(orange.x, orange.y));
        EXPECT_TRUE(WaitFor([&] { return ScreenPixel(client.left + orange.x, client.top + orange.y) != kOrange; }, 10000))
            << "the window shows 16 colours";
        const std::vector<unsigned char> file = robot_.SaveFromEdit(hwnd, 1, folder + "four", ".bmp");
        ASSERT_GT(file.size(), 54u);
        EXPECT_EQ(4u, Word16(file, 28)) << "a 4-bit file";
        EXPECT_EQ(118u, Word32(file, 10)) << "with a table of 16 colours";
        Picture picture;
        ASSERT_TRUE(Decode(file, &picture));
        for (POINT p : kPureSamples) {
            const POINT q = {kH - 1 - p.y, kW - 1 - p.x};  // the sample after mirror and rotate
            EXPECT_EQ(now.at(q.x, q.y), picture.At(q.x, q.y)) << q.x << "," << q.y;
        }
        EXPECT_NE(kOrange, picture.At(orange.x, orange.y));
    }
    {
        SCOPED_TRACE("back to 24 bits");
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'O', 'T'));
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, now));
        const std::vector<unsigned char> file = robot_.SaveFromEdit(hwnd, 1, folder + "back24", ".bmp");
        ASSERT_GT(file.size(), 54u);
        EXPECT_EQ(24u, Word16(file, 28));
        ExpectPixels(file, now, "the first colours again");
    }
    {
        SCOPED_TRACE("GIF sets 8 bits");
        const std::vector<unsigned char> gif = robot_.SaveFromEdit(hwnd, 3, folder + "picture", ".gif");
        ASSERT_GT(gif.size(), 13u);
        Picture picture;
        ASSERT_TRUE(Decode(gif, &picture));
        EXPECT_EQ(kH, picture.w);
        EXPECT_EQ(kW, picture.h);
        // The window is now at 8 bits: its next save writes an 8-bit file.
        const std::vector<unsigned char> file = robot_.SaveFromEdit(hwnd, 1, folder + "after_gif", ".bmp");
        ASSERT_GT(file.size(), 54u);
        EXPECT_EQ(8u, Word16(file, 28)) << "the edit window's depth became 8";
        EXPECT_EQ(1078u, Word32(file, 10));
    }
    ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(hwnd));
}

// A point of the window's client area that no visible window above it covers (false: none).
bool UncoveredPoint(HWND hwnd, POINT* spot) {
    const RECT client = ClientOnScreen(hwnd);
    for (int y = client.top + 5; y < client.bottom - 5; y += 10)
        for (int x = client.left + 5; x < client.right - 5; x += 10) {
            bool covered = false;
            for (HWND above = GetWindow(hwnd, GW_HWNDPREV); above && !covered; above = GetWindow(above, GW_HWNDPREV)) {
                RECT rc;
                covered = IsWindowVisible(above) && GetWindowRect(above, &rc) && PtInRect(&rc, POINT{x, y});
            }
            if (!covered) {
                *spot = POINT{x, y};
                return true;
            }
        }
    return false;
}

// A save from one edit window stays that window's while its file dialog is up: another edit
// window clicked meanwhile neither gets its picture saved nor the GIF's 8 bits.
TEST_F(EditE2e, AnotherEditWindowClickedDuringASaveLeavesTheSaveToItsWindow) {
    StartAndCapture();
    const std::string folder = TestFolder("edit_e2e");
    HWND first = robot_.PressEdit();
    ASSERT_NE(nullptr, first);
    HWND second = robot_.PressEdit();
    ASSERT_NE(nullptr, second);
    // Dragged aside, as a user would, so that both can be reached.
    const RECT rc = ClientOnScreen(second);
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(second, nullptr, 10, cy - HeightOf(rc) - 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return ClientOnScreen(second).top != rc.top; }));
    ASSERT_NO_FATAL_FAILURE(robot_.Choose(second, 'D', 'M'));
    ASSERT_NO_FATAL_FAILURE(WaitShows(second, Mirrored(Pattern())));

    ASSERT_NO_FATAL_FAILURE(robot_.Choose(first, 'F', 'S'));
    HWND dialog = robot_.WaitFileDialog();
    ASSERT_NE(nullptr, dialog) << "the file dialog opens";
    POINT spot = {};
    ASSERT_TRUE(UncoveredPoint(second, &spot)) << "the second window can be clicked";
    ASSERT_TRUE(XClick(spot.x, spot.y));
    robot_.Settle();
    // Back to the dialog's name field, as a user who clicked away goes on.
    HWND name = GetDlgItem(dialog, kNameCombo) ? GetDlgItem(dialog, kNameCombo) : GetDlgItem(dialog, kNameEdit);
    ASSERT_NE(nullptr, name);
    ClickCentre(name);
    ASSERT_NO_FATAL_FAILURE(robot_.AnswerFileDialog(3, folder + "first"));
    const std::vector<unsigned char> gif = WaitFile(folder + "first.gif");
    // The second window is driven next: only once the first has been given back.
    ASSERT_TRUE(robot_.WaitSaveDone(first)) << "the main window gives the first window back after its save";
    Picture picture;
    ASSERT_TRUE(Decode(gif, &picture));
    ASSERT_EQ(kW, picture.w);
    int differs = 0;
    for (POINT p : kPureSamples) {
        differs += PatternAt(p.x, p.y) != Mirrored(Pattern()).at(p.x, p.y);
        EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y)) << "the first window's picture at " << p.x << "," << p.y;
    }
    ASSERT_GT(differs, 0) << "the samples tell the two pictures apart";

    const std::vector<unsigned char> file = robot_.SaveFromEdit(second, 1, folder + "second", ".bmp");
    ASSERT_GT(file.size(), 54u);
    EXPECT_EQ(24u, Word16(file, 28)) << "the second window kept its depth";
    ExpectPixels(file, Mirrored(Pattern()), "the second window's picture");
}

// A capture narrower than 200 pixels gets twice the frame height (for a menu bar that may wrap);
// one 200 wide gets it once.
TEST_F(EditE2e, WindowHeightIsTheImageAndTheFrameTwiceBelow200PixelsWide) {
    const PatternArea wideAreas[] = {{{0, 0, 200, 100}, RGB(255, 0, 0)}, {{0, 0, 20, 20}, RGB(0, 0, 255)}};
    const PatternArea narrowAreas[] = {{{0, 0, 150, 100}, RGB(0, 255, 0)}, {{0, 0, 20, 20}, RGB(0, 0, 255)}};
    PatternWindow wide("TessaryEditWide", "Wide", 620, 300, 200, 100, wideAreas);
    PatternWindow narrow("TessaryEditNarrow", "Narrow", 620, 450, 150, 100, narrowAreas);
    StartAndCapture();  // the usual pattern first: the program is up
    ASSERT_NO_FATAL_FAILURE(robot_.CaptureWindowAt(wide.Rect(), RGB(255, 0, 0)));
    HWND hwnd = robot_.PressEdit();
    ASSERT_NE(nullptr, hwnd);
    RECT window, client;
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(200, WidthOf(client));
    EXPECT_EQ(100, HeightOf(client)) << "200 wide: the image and the frame once";
    const int frameHeight = HeightOf(window) - HeightOf(client);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) / 2 - 100, window.left) << "centred";
    ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(hwnd));

    ASSERT_NO_FATAL_FAILURE(robot_.CaptureWindowAt(narrow.Rect(), RGB(0, 255, 0)));
    hwnd = robot_.PressEdit();
    ASSERT_NE(nullptr, hwnd);
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(150, WidthOf(client));
    EXPECT_EQ(100 + 2 * frameHeight, HeightOf(window)) << "150 wide: the image and the frame twice";
    ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(hwnd));
}

// The Edit hot key, pressed while another program has the keyboard, brings back the main window
// and the current edit window and opens another. The other program keeps F10 to itself: given
// to a window's default processing, F10 opens its menu and the combination is never complete.
TEST_F(EditE2e, EditHotKeyRestoresMainAndCurrentEditWindowAndOpensAnother) {
    StartAndCapture();
    HWND first = robot_.PressEdit();
    ASSERT_NE(nullptr, first);

    const std::string exe = ProgramFolder() + "\\focus_target.exe";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION target = {};
    ASSERT_TRUE(CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &target));
    HWND focus = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (focus = FindWindowA("TessaryFocusTarget", "Focus Target")) != nullptr; }));
    ShowWindowAsync(app_.Hwnd(), SW_MINIMIZE);
    ShowWindowAsync(first, SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(app_.Hwnd()) && IsIconic(first); })) << "both minimised";
    ASSERT_TRUE(WaitFor([&] { return SendMessageA(focus, WM_APP + 6, 0, 0) != 0; })) << "the other program has the keyboard";

    SendKey(VK_CONTROL, false);
    SendKey(VK_SHIFT, false);
    SendKey(VK_F10, false);
    SendKey(VK_F10, true);
    SendKey(VK_SHIFT, true);
    SendKey(VK_CONTROL, true);
    EXPECT_TRUE(WaitFor([&] { return EditWindows(app_).size() == 2; }, 15000)) << "a second edit window opens";
    EXPECT_TRUE(WaitFor([&] { return !IsIconic(app_.Hwnd()) && !IsIconic(first); }, 5000))
        << "the main window and the edit window are back";
    for (HWND hwnd : EditWindows(app_))
        if (hwnd != first) {
            EXPECT_EQ(1, SlotOf(hwnd));
        }

    PostMessageA(focus, WM_APP + 5, 0, 0);
    WaitForSingleObject(target.hProcess, 10000);
    CloseHandle(target.hProcess);
    CloseHandle(target.hThread);
}

// Quit in the main window with edit windows open: the save question, then every edit window
// goes and the program ends.
TEST_F(EditE2e, QuittingWithEditWindowsOpenClosesThemAllAndEnds) {
    StartAndCapture();
    for (int i = 0; i < 3; ++i) ASSERT_NE(nullptr, robot_.PressEdit());
    HWND mirrored = EditWindows(app_).front();
    ASSERT_NO_FATAL_FAILURE(robot_.Choose(mirrored, 'D', 'M'));  // one window is edited
    ASSERT_TRUE(app_.Foreground());
    robot_.Settle();
    ClickCentre(GetDlgItem(app_.Hwnd(), kQuitButton));
    EXPECT_EQ("Save Capture Before Exiting?", AnswerBox(app_, "Save?", IDCANCEL));
    EXPECT_TRUE(app_.Exited(15000)) << "the program ends";
    EXPECT_TRUE(EditWindows(app_).empty());
}

COLORREF FileColour(int x, int y) {
    if (x < 15 && y < 10) return RGB(0, 0, 255);
    if (y >= 50) return x < 30 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    return x < 60 ? RGB(0, 255, 0) : RGB(255, 0, 0);
}

// Open in an edit window: the common file dialog's name field takes the typed path although
// windows of the program's class "Edit" are open, the window takes the file's size and picture,
// and Save gives that picture back.
TEST_F(EditE2e, OpenInAnEditWindowTakesTheFileWhileTheFileDialogsNameFieldWorks) {
    StartAndCapture();
    const std::string folder = TestFolder("edit_e2e");
    const int w = 131, h = 67;  // odd: rows with padding
    WriteBytes(folder + "other.bmp", Bmp24(w, h, FileColour));
    ASSERT_NE(nullptr, robot_.PressEdit());
    HWND hwnd = robot_.PressEdit();
    ASSERT_NE(nullptr, hwnd);
    ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'F', 'O'));
    ASSERT_NO_FATAL_FAILURE(robot_.AnswerFileDialog(0, folder + "other.bmp"));
    const Expected file = {w, h, FileColour};
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, file));
    RECT rc;
    GetWindowRect(hwnd, &rc);
    EXPECT_EQ(w + Frame(hwnd).cx, WidthOf(rc)) << "the window takes the file's width";
    ExpectPixels(robot_.SaveFromEdit(hwnd, 1, folder + "saved", ".bmp"), file, "the opened file");
}

// Open after a Resize: the opened file starts the window afresh, and Save writes the whole file
// at its own size, not the earlier Resize's size (which gave the opened picture's corner).
TEST_F(EditE2e, ResizeThenOpenSavesTheWholeOpenedFile) {
    StartAndCapture();
    const std::string folder = TestFolder("edit_e2e");
    const int w = 64, h = 48;
    WriteBytes(folder + "opened.bmp", Bmp24(w, h, FileColour));
    HWND hwnd = robot_.PressEdit();
    ASSERT_NE(nullptr, hwnd);
    ASSERT_NO_FATAL_FAILURE(ResizeTo(hwnd, "30", "20", true));
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, Stretched(30, 20), true));
    ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'F', 'O'));
    ASSERT_NO_FATAL_FAILURE(robot_.AnswerFileDialog(0, folder + "opened.bmp"));
    const Expected file = {w, h, FileColour};
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, file));
    ExpectPixels(robot_.SaveFromEdit(hwnd, 1, folder + "opened_saved", ".bmp"), file, "the opened file, whole");
}

// On an 8-bit palette display an edit window shows the colours the display gave the capture,
// and saves those. Meaningful only there: the palette run of the tests uses an 8-bit screen.
TEST_F(EditE2e, OnAPaletteDisplayTheEditWindowShowsAndSavesTheDisplaysColours) {
    if (!PaletteDisplay()) GTEST_SKIP() << "the screen has no palette";
    StartAndCapture();
    const std::string folder = TestFolder("edit_e2e");
    const RECT rc = pattern_.Rect();
    std::vector<POINT> samples(std::begin(kPureSamples), std::end(kPureSamples));
    samples.push_back(POINT{120, 50});  // the orange, which the display shows as it can
    std::vector<COLORREF> onScreen;
    for (POINT p : samples) onScreen.push_back(ScreenPixel(rc.left + p.x, rc.top + p.y));
    HWND hwnd = robot_.PressEdit();
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(WaitFor([&] {
        const RECT client = ClientOnScreen(hwnd);
        for (size_t i = 0; i < samples.size(); ++i)
            if (ScreenPixel(client.left + samples[i].x, client.top + samples[i].y) != onScreen[i]) return false;
        return true;
    }, 10000)) << "the edit window shows what the display showed";
    Picture picture;
    ASSERT_TRUE(Decode(robot_.SaveFromEdit(hwnd, 1, folder + "palette", ".bmp"), &picture));
    ASSERT_EQ(kW, picture.w);
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(onScreen[i], picture.At(samples[i].x, samples[i].y)) << samples[i].x << "," << samples[i].y;
}

}  // namespace
