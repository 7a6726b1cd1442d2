// The edit windows as an editor, driven as a user drives them: changes from the menus and the
// mouse, CTRL+Z and CTRL+Y from the keyboard, and every picture saved through the main window's
// file dialog and decoded with an independent decoder. An undo gives back exactly the picture
// saved before the change, a redo the one after it, and a new change after an undo drops the
// redo steps.
#include "tests/support/EditSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace edit_steps;

const int kW = 160, kH = 120;

const PatternArea kAreas[] = {
    {{0, 0, 80, 100}, RGB(255, 0, 0)},
    {{80, 0, 160, 100}, RGB(0, 255, 0)},
    {{0, 100, 160, 120}, RGB(255, 255, 255)},
    {{120, 100, 160, 120}, RGB(0, 0, 0)},
    {{0, 0, 20, 20}, RGB(0, 0, 255)},
    {{100, 30, 140, 70}, RGB(200, 120, 40)},
};

bool PaletteDisplay() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits < 16;
}

::testing::AssertionResult SamePicture(const Picture& want, const Picture& got) {
    if (want.w != got.w || want.h != got.h)
        return ::testing::AssertionFailure() << got.w << "x" << got.h << ", not " << want.w << "x" << want.h;
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x)
            if (want.At(x, y) != got.At(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << got.At(x, y)
                                                     << ", not " << want.At(x, y);
    return ::testing::AssertionSuccess();
}

class EditorE2e : public ::testing::Test {
protected:
    void SetUp() override {
        if (PaletteDisplay()) GTEST_SKIP() << "exact colours need a true-colour screen";
        ASSERT_TRUE(WaitFor([&] { return ScreenPixel(pattern_.Rect().left + 10, pattern_.Rect().top + 10) == RGB(0, 0, 255); }));
        ASSERT_TRUE(app_.Start());
        ASSERT_NO_FATAL_FAILURE(robot_.CaptureWindowAt(pattern_.Rect(), RGB(255, 0, 0)));
        folder_ = TestFolder("editor_e2e");
    }
    void TearDown() override { app_.Stop(); }

    // CTRL and key, pressed in the edit window in front.
    void Control(HWND hwndEdit, WORD key) {
        robot_.Settle();
        ASSERT_TRUE(app_.Foreground(hwndEdit));
        SendKey(VK_CONTROL, false);
        Tap(key);
        SendKey(VK_CONTROL, true);
    }

    // The window shows the picture at its client origin (a grid of samples).
    void WaitShows(HWND hwndEdit, const Picture& want) {
        ASSERT_TRUE(WaitFor([&] {
            const RECT client = ClientOnScreen(hwndEdit);
            RECT window;
            GetWindowRect(hwndEdit, &window);
            for (int gy = 0; gy <= 6; ++gy)
                for (int gx = 0; gx <= 6; ++gx) {
                    const int x = (want.w - 1) * gx / 6, y = (want.h - 1) * gy / 6;
                    if (ScreenPixel(client.left + x, client.top + y) != want.At(x, y)) return false;
                }
            return WidthOf(client) >= want.w && HeightOf(client) >= want.h;
        }, 10000)) << "the window shows the picture";
    }

    // Saved as a BMP: its bytes and its picture.
    Picture Save(HWND hwndEdit, const std::string& name, std::vector<unsigned char>* bytes = nullptr) {
        std::vector<unsigned char> file = robot_.SaveFromEdit(hwndEdit, 1, folder_ + name, ".bmp");
        Picture picture;
        EXPECT_TRUE(Decode(file, &picture)) << name;
        if (bytes) *bytes = file;
        return picture;
    }

    void CropByClicks(HWND hwndEdit, POINT first, POINT second) {
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwndEdit, 'D', 'C'));
        const RECT client = ClientOnScreen(hwndEdit);
        ASSERT_TRUE(XClick(client.left + first.x, client.top + first.y)) << "xdotool clicks";
        ASSERT_TRUE(XMove(client.left + (first.x + second.x) / 2, client.top + (first.y + second.y) / 2));
        ASSERT_TRUE(XClick(client.left + second.x, client.top + second.y));
    }

    PatternWindow pattern_{"TessaryEditorPattern", "Editor Pattern", 620, 40, kW, kH, kAreas};
    TessaryProcess app_;
    EditRobot robot_{app_};
    std::string folder_;
};

TEST_F(EditorE2e, UndoAndRedoGiveBackTheExactPicturesAndANewChangeDropsTheRedo) {
    HWND hwnd = robot_.PressEdit();
    ASSERT_NE(nullptr, hwnd);
    const Picture original = Save(hwnd, "original");
    ASSERT_EQ(kW, original.w);

    ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'D', 'M'));
    const Picture mirrored = Save(hwnd, "mirrored");
    ASSERT_FALSE(SamePicture(original, mirrored)) << "the mirror changed the picture";
    {
        SCOPED_TRACE("undo and redo a mirror");
        ASSERT_NO_FATAL_FAILURE(Control(hwnd, 'Z'));
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, original));
        EXPECT_TRUE(SamePicture(original, Save(hwnd, "mirror_undone")));
        ASSERT_NO_FATAL_FAILURE(Control(hwnd, 'Y'));
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, mirrored));
        EXPECT_TRUE(SamePicture(mirrored, Save(hwnd, "mirror_redone")));
    }
    {
        SCOPED_TRACE("undo a crop");
        ASSERT_NO_FATAL_FAILURE(CropByClicks(hwnd, POINT{30, 10}, POINT{130, 90}));
        const Picture cut = Save(hwnd, "cut");
        EXPECT_EQ(100, cut.w);
        EXPECT_EQ(80, cut.h);
        ASSERT_NO_FATAL_FAILURE(Control(hwnd, 'Z'));
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, mirrored));
        EXPECT_TRUE(SamePicture(mirrored, Save(hwnd, "cut_undone")));
        RECT client;
        GetClientRect(hwnd, &client);
        EXPECT_EQ(kW, client.right) << "the window has the whole picture's size again";
    }
    {
        SCOPED_TRACE("undo a change to 4 bits");
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'O', '4'));
        std::vector<unsigned char> bytes;
        const Picture four = Save(hwnd, "four", &bytes);
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(4u, Word16(bytes, 28));
        ASSERT_NO_FATAL_FAILURE(Control(hwnd, 'Z'));
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, mirrored));
        const Picture back = Save(hwnd, "four_undone", &bytes);
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(24u, Word16(bytes, 28)) << "the depth came back with the picture";
        EXPECT_TRUE(SamePicture(mirrored, back));
    }
    {
        SCOPED_TRACE("a new change after undo");
        ASSERT_NO_FATAL_FAILURE(Control(hwnd, 'Z'));  // before the mirror; the mirror could be redone
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, original));
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'D', 'O'));
        const Picture rotated = Save(hwnd, "rotated");
        EXPECT_EQ(kH, rotated.w);
        ASSERT_NO_FATAL_FAILURE(Control(hwnd, 'Y'));  // nothing to redo: the picture stays
        EXPECT_TRUE(SamePicture(rotated, Save(hwnd, "rotated_redo")));
        ASSERT_NO_FATAL_FAILURE(Control(hwnd, 'Z'));
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, original));
        EXPECT_TRUE(SamePicture(original, Save(hwnd, "rotate_undone")));
    }
}

}  // namespace
