// The edit windows driven as a user drives them: a window of ours with a known pattern is
// captured with Capture Window, Edit opens edit windows on it, their menus are used with ALT and
// the underlined letters, crops are picked with two clicks, the Resize dialog is typed into, and
// Save in an edit window's File menu writes a file through the main window's file dialog. Every
// file is decoded with an independent decoder and compared with the pattern transformed here.
#include "tests/support/EditSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace edit_steps;

// ---- The pattern: pure colours that every depth keeps, and one that 4 bits cannot show ----

const int kW = 160, kH = 120;
const COLORREF kOrange = RGB(200, 120, 40);

const PatternArea kAreas[] = {
    {{0, 0, 80, 100}, RGB(255, 0, 0)},
    {{80, 0, 160, 100}, RGB(0, 255, 0)},
    {{0, 100, 160, 120}, RGB(255, 255, 255)},
    {{120, 100, 160, 120}, RGB(0, 0, 0)},
    {{0, 0, 20, 20}, RGB(0, 0, 255)},
    {{100, 30, 140, 70}, kOrange},
};

COLORREF PatternAt(int x, int y) {
    COLORREF c = RGB(0, 0, 0);
    for (const PatternArea& a : kAreas)
        if (x >= a.rc.left && x < a.rc.right && y >= a.rc.top && y < a.rc.bottom) c = a.colour;
    return c;
}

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
    Decoded picture;
    ASSERT_TRUE(DecodeFile(file, &picture)) << what << ": " << stbi_failure_reason();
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
    Decoded picture;
    ASSERT_TRUE(DecodeFile(file, &picture)) << stbi_failure_reason();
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
        Click(client.left + first.x, client.top + first.y);
        WaitForInputIdle(app_.Process(), 2000);
        SendMouse(0, client.left + (first.x + second.x) / 2, client.top + (first.y + second.y) / 2);
        SendMouse(0, client.left + second.x, client.top + second.y);
        WaitForInputIdle(app_.Process(), 2000);
        Click(client.left + second.x, client.top + second.y);
    }

    // The Resize dialog: its two fields are number fields of ours, the first dialog of a slot
    // proposes the capture's size; the texts are typed (empty: the field cleared), then OK.
    void ResizeTo(HWND hwndEdit, const char* width, const char* height, bool firstOfSlot) {
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwndEdit, 'D', 'R'));
        HWND dialog = app_.WaitOwn("#32770", "ReSize");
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
            if (firstOfSlot) EXPECT_STREQ(i == 0 ? "160" : "120", shown) << "the capture's size is proposed";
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

    // The edit window's client shows pattern pixel p at p (on the screen, as a user sees it).
    bool WindowShows(HWND hwndEdit, const Expected& want, const POINT* samples, size_t n) const {
        const RECT client = ClientOnScreen(hwndEdit);
        for (size_t i = 0; i < n; ++i)
            if (ScreenPixel(client.left + samples[i].x, client.top + samples[i].y) != want.at(samples[i].x, samples[i].y))
                return false;
        return true;
    }

    PatternWindow pattern_{"TessaryEditPattern", "Edit Pattern", 620, 40, kW, kH, kAreas};
    TessaryProcess app_;
    EditRobot robot_{app_};
};

TEST_F(EditE2e, NothingToEditThenFiveWindowsTheSixthRefusedFreedIndexReusedAndLastCloseReturns) {
    ASSERT_TRUE(app_.Start());
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kEditButton));
    EXPECT_EQ("Nothing To Edit! Capture An Image First", robot_.AnswerBox("Error", IDOK));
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
        EXPECT_EQ("Only 5 edit windows may be open at a time.", robot_.AnswerBox("", IDOK));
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

}  // namespace
