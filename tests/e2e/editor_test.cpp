// The edit windows as an editor, driven as a user drives them: changes from the menus and the
// mouse, CTRL+Z and CTRL+Y from the keyboard, and every picture saved through the main window's
// file dialog and decoded with an independent decoder. An undo gives back exactly the picture
// saved before the change, a redo the one after it, and a new change after an undo drops the
// redo steps.
#include "tests/support/ClipboardReader.h"
#include "tests/support/EditSteps.h"

#include "image/ArrowHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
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

// ---- A picture whose every pixel differs, opened from a file ----

const int kNoiseW = 211, kNoiseH = 67;  // odd: rows with padding, blocks cut by the edges; wide enough for a one-line menu bar
COLORREF Noise(int x, int y) {
    return RGB((x * 37 + y * 11) & 255, (x * 5 + y * 23) & 255, (x * y * 3 + 7) & 255);
}

// The grid's block edges along a side of n pixels: every multiple of the block below n, the
// last dropped when the remnant after it is under half a block (it joins the block before), n.
std::vector<int> BlockEdges(int n, int block) {
    std::vector<int> edges;
    for (int v = 0; v < n; v += block) edges.push_back(v);
    if (edges.size() > 1 && 2 * (n - edges.back()) < block) edges.pop_back();
    edges.push_back(n);
    return edges;
}

// The picture with the area's blocks of the grid fixed to its corner (the area grown to whole
// blocks) replaced by their averages, each channel rounded; computed here on its own.
Picture PixelatedNoise(RECT area, int block = 8) {
    Picture p;
    p.w = kNoiseW;
    p.h = kNoiseH;
    p.rgb.resize(3 * p.w * p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const COLORREF c = Noise(x, y);
            unsigned char* q = &p.rgb[3 * (y * p.w + x)];
            q[0] = GetRValue(c), q[1] = GetGValue(c), q[2] = GetBValue(c);
        }
    const std::vector<int> xs = BlockEdges(kNoiseW, block), ys = BlockEdges(kNoiseH, block);
    for (size_t j = 0; j + 1 < ys.size(); ++j)
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            const int bx = xs[i], ex = xs[i + 1], by = ys[j], ey = ys[j + 1];
            if (ex <= area.left || bx >= area.right || ey <= area.top || by >= area.bottom) continue;
            unsigned sum[3] = {0, 0, 0}, n = 0;
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x, ++n)
                    for (int c = 0; c < 3; ++c) sum[c] += p.rgb[3 * (y * p.w + x) + c];
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 3; ++c) p.rgb[3 * (y * p.w + x) + c] = static_cast<unsigned char>((sum[c] + n / 2) / n);
        }
    return p;
}

// Every run of 8 pixels of the original picture inside the grown area, as the bytes a file
// stores them in (blue, green, red) and as a decoder gives them (red, green, blue): none may be
// found anywhere in what the program gave out.
std::vector<std::vector<unsigned char>> OriginalRuns(RECT grown, bool bgr) {
    std::vector<std::vector<unsigned char>> runs;
    for (int y = grown.top; y < grown.bottom; ++y)
        for (int x = grown.left; x + 8 <= grown.right; x += 8) {
            std::vector<unsigned char> run;
            for (int i = 0; i < 8; ++i) {
                const COLORREF c = Noise(x + i, y);
                const unsigned char rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
                for (int k = 0; k < 3; ++k) run.push_back(rgb[bgr ? 2 - k : k]);
            }
            runs.push_back(run);
        }
    return runs;
}

::testing::AssertionResult NoRunSurvives(const std::vector<unsigned char>& bytes, RECT grown, bool bgr) {
    for (const std::vector<unsigned char>& run : OriginalRuns(grown, bgr))
        if (std::search(bytes.begin(), bytes.end(), run.begin(), run.end()) != bytes.end())
            return ::testing::AssertionFailure() << "an original run of pixels is still there";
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

    // An edit window with the noise picture opened from a BMP file, as another program wrote it.
    void OpenNoise(HWND* hwnd) {
        WriteBytes(folder_ + "noise.bmp", Bmp24(kNoiseW, kNoiseH, Noise));
        *hwnd = robot_.PressEdit();
        ASSERT_NE(nullptr, *hwnd);
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(*hwnd, 'F', 'O'));
        ASSERT_NO_FATAL_FAILURE(robot_.AnswerFileDialog(0, folder_ + "noise.bmp"));
    }

    // CTRL and key, pressed in the edit window in front.
    void Control(HWND hwndEdit, WORD key) {
        robot_.Settle();
        ASSERT_TRUE(app_.Foreground(hwndEdit));
        app_.CatchUp();  // the window just brought to the front has the keyboard by now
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

    // A drag with the left button through the X server, from and to points of the client area,
    // as a hand makes it: the pointer at the start, the button down, a move on the way, the end,
    // the button up; each step once this process sees the pointer there.
    void DragInClient(HWND hwndEdit, POINT from, POINT to) {
        const RECT client = ClientOnScreen(hwndEdit);
        const POINT steps[] = {from, {(from.x + to.x) / 2, (from.y + to.y) / 2}, to};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(PointerTo(client.left + steps[i].x, client.top + steps[i].y)) << "the pointer moves";
            if (i == 0) {
                ASSERT_TRUE(Xdotool("mousedown 1"));
            }
        }
        ASSERT_TRUE(Xdotool("mouseup 1"));
    }

    // CTRL+C in the window in front; what another program then pastes.
    std::vector<unsigned char> CopyAndPaste(HWND hwnd, const std::string& out) {
        const DWORD before = GetClipboardSequenceNumber();
        robot_.Settle();
        EXPECT_TRUE(app_.Foreground(hwnd));
        app_.CatchUp();  // the window just brought to the front has the keyboard by now
        SendKey(VK_CONTROL, false);
        Tap('C');
        SendKey(VK_CONTROL, true);
        EXPECT_EQ(0, RunClipboardReader(out, &before)) << "the other program read a new CF_DIB";
        return ReadBytes(out);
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

// A picture as the platform reduces it to 16 or 256 colours (GetDIBits at 4 or 8 bits, as the
// program converts), read back in full colour.
Picture AtDepth(const Picture& in, int bits) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, in.w, in.h);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) SetPixel(dc, x, y, in.At(x, y));
    SelectObject(dc, old);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = in.w;
    info.header.biHeight = -in.h;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    const int stride = ((in.w * bits + 31) / 32) * 4;
    std::vector<unsigned char> indices(static_cast<size_t>(stride) * in.h);
    GetDIBits(screen, bitmap, 0, in.h, indices.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    Picture out = in;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            const unsigned char* row = &indices[static_cast<size_t>(y) * stride];
            const int index = bits == 8 ? row[x] : x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
            const RGBQUAD c = info.colours[index];
            unsigned char* q = &out.rgb[3 * (y * out.w + x)];
            q[0] = c.rgbRed, q[1] = c.rgbGreen, q[2] = c.rgbBlue;
        }
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
}

// A channel's largest difference between two colours.
int ChannelGap(COLORREF a, COLORREF b) {
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

// A colour's luma, which a JPEG keeps at every pixel (its colour it keeps at half the resolution).
int Luma(COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c) + 500) / 1000; }

// The spread of the luma of the 8 x 8 block of the grid at (bx, by).
template <typename ColourAt>
int LumaSpread(int bx, int by, const ColourAt& colourAt) {
    int low = 255, high = 0;
    for (int y = by; y < by + 8; ++y)
        for (int x = bx; x < bx + 8; ++x) low = std::min(low, Luma(colourAt(x, y))), high = std::max(high, Luma(colourAt(x, y)));
    return high - low;
}

// A JPEG of the pixelated picture, in the grown area: each block of the grid is near flat where
// the original's pixels spread far apart (none of their detail is left), and away from the
// block's edges, where the halved colour resolution draws on the neighbours, every pixel is
// within a JPEG's error of the block's average (at the edges its luma is).
::testing::AssertionResult FlatBlocksNearTheAverages(const Picture& want, const Picture& jpeg, RECT grown) {
    const int kNear = 8, kFlat = 2, kDetail = 64;
    for (int by = grown.top; by < grown.bottom; by += 8)
        for (int bx = grown.left; bx < grown.right; bx += 8) {
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    const bool inner = x % 8 != 0 && x % 8 != 7 && y % 8 != 0 && y % 8 != 7;
                    if (std::abs(Luma(want.At(x, y)) - Luma(jpeg.At(x, y))) > kNear ||
                        (inner && ChannelGap(want.At(x, y), jpeg.At(x, y)) > kNear))
                        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << jpeg.At(x, y)
                                                             << ", far from " << want.At(x, y);
                }
            const int flat = LumaSpread(bx, by, [&](int x, int y) { return jpeg.At(x, y); });
            const int detail = LumaSpread(bx, by, Noise);
            if (flat > kFlat || detail < kDetail)
                return ::testing::AssertionFailure() << "the block at " << bx << "," << by << " spreads " << flat
                                                     << " (the original " << detail << ")";
        }
    return ::testing::AssertionSuccess();
}

// Pixelate is a redaction: after a pixelate, an undo and a pixelate again of the same blocks,
// the saved BMP and PNG, the clipboard and the main window's image
// hold the block averages in the area, and not one run of the original pixels there. A JPEG
// holds flat blocks near the averages; a GIF and the lower depths the platform's reduction of
// the pixelated picture.
TEST_F(EditorE2e, PixelateLeavesOnlyBlockAveragesInTheFileTheClipboardAndTheMainWindow) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenNoise(&hwnd));
    const RECT none = {0, 0, 0, 0};
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, PixelatedNoise(none)));

    ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'W', 'X'));
    robot_.Settle();
    const POINT from = {58, 41}, to = {13, 9};  // dragged up and to the left
    ASSERT_NO_FATAL_FAILURE(DragInClient(hwnd, from, to));
    const RECT area = {13, 9, 58, 41}, grown = {8, 8, 64, 48};
    const Picture want = PixelatedNoise(area);
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, want));
    {
        SCOPED_TRACE("undo and pixelate again: the same blocks");
        ASSERT_NO_FATAL_FAILURE(Control(hwnd, 'Z'));
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, PixelatedNoise(none)));
        ASSERT_NO_FATAL_FAILURE(DragInClient(hwnd, POINT{12, 15}, POINT{60, 45}));  // other corners, the same blocks
    }

    // Everything below is the picture pixelated the second time.
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, want));
    {
        SCOPED_TRACE("24-bit BMP");
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(SamePicture(want, Save(hwnd, "pixelated", &bytes)));
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(24u, Word16(bytes, 28));
        EXPECT_TRUE(NoRunSurvives(bytes, grown, true));
    }
    {
        SCOPED_TRACE("PNG");
        const std::vector<unsigned char> bytes = robot_.SaveFromEdit(hwnd, 4, folder_ + "pixelated", ".png");
        Picture png;
        ASSERT_TRUE(Decode(bytes, &png));
        EXPECT_TRUE(SamePicture(want, png));
        EXPECT_TRUE(NoRunSurvives(png.rgb, grown, false));
    }
    {
        SCOPED_TRACE("the edit window's CTRL+C");
        const std::vector<unsigned char> pasted = CopyAndPaste(hwnd, folder_ + "pasted_edit.bmp");
        Picture picture;
        ASSERT_TRUE(Decode(pasted, &picture));
        EXPECT_TRUE(SamePicture(want, picture));
        EXPECT_TRUE(NoRunSurvives(pasted, grown, true));
    }
    {
        SCOPED_TRACE("the main window's image after the hand-over");
        const std::vector<unsigned char> pasted = CopyAndPaste(app_.Hwnd(), folder_ + "pasted_main.bmp");
        Picture picture;
        ASSERT_TRUE(Decode(pasted, &picture));
        EXPECT_TRUE(SamePicture(want, picture));
        EXPECT_TRUE(NoRunSurvives(pasted, grown, true));
        HWND next = robot_.PressEdit();  // a new edit window takes the main window's picture
        ASSERT_NE(nullptr, next);
        ASSERT_NO_FATAL_FAILURE(WaitShows(next, want));
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(SamePicture(want, Save(next, "from_main", &bytes)));
        EXPECT_TRUE(NoRunSurvives(bytes, grown, true));
        ASSERT_NO_FATAL_FAILURE(robot_.QuitEdit(next));
    }
    {
        SCOPED_TRACE("JPEG: close to the block averages, and each block flat where the original was not");
        const std::vector<unsigned char> bytes = robot_.SaveFromEdit(hwnd, 2, folder_ + "pixelated", ".jpg");
        Picture jpeg;
        ASSERT_TRUE(Decode(bytes, &jpeg)) << stbi_failure_reason();
        ASSERT_TRUE(jpeg.w == want.w && jpeg.h == want.h);
        EXPECT_TRUE(FlatBlocksNearTheAverages(want, jpeg, grown));
    }
    {
        SCOPED_TRACE("GIF: pixelate, then the reduction to 256 colours");  // the program then stays at 8 bits
        const std::vector<unsigned char> bytes = robot_.SaveFromEdit(hwnd, 3, folder_ + "pixelated", ".gif");
        Picture gif;
        ASSERT_TRUE(Decode(bytes, &gif)) << stbi_failure_reason();
        ASSERT_FALSE(SamePicture(AtDepth(PixelatedNoise(none), 8), AtDepth(want, 8))) << "the reduction keeps the blocks apart";
        EXPECT_TRUE(SamePicture(AtDepth(want, 8), gif));
    }
    const struct {
        const char* what;
        WORD item;  // of the window's depth menu
        unsigned depth;
        const char* name;
    } depths[] = {
        {"at 8 bits: pixelate, then the reduction to 256 colours", 'B', 8, "pixelated_eight"},
        {"at 4 bits: pixelate, then the reduction to 16 colours", '4', 4, "pixelated_four"},
    };
    for (const auto& d : depths) {
        SCOPED_TRACE(d.what);
        ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'O', d.item));
        std::vector<unsigned char> bytes;
        const Picture reduced = Save(hwnd, d.name, &bytes);
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(d.depth, Word16(bytes, 28));
        EXPECT_TRUE(SamePicture(AtDepth(want, static_cast<int>(d.depth)), reduced));
    }
}

// The noise picture with what draw does to it through the platform's own calls, as a decoder
// gives a picture.
Picture DrawnOnNoise(const std::function<void(HDC)>& draw) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kNoiseW, kNoiseH);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < kNoiseH; ++y)
        for (int x = 0; x < kNoiseW; ++x) SetPixel(dc, x, y, Noise(x, y));
    draw(dc);
    Picture p;
    p.w = kNoiseW;
    p.h = kNoiseH;
    p.rgb.resize(3 * p.w * p.h);
    for (int y = 0; y < kNoiseH; ++y)
        for (int x = 0; x < kNoiseW; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            unsigned char* q = &p.rgb[3 * (y * p.w + x)];
            q[0] = GetRValue(c), q[1] = GetGValue(c), q[2] = GetBValue(c);
        }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return p;
}

void Segment(HDC dc, POINT a, POINT b, COLORREF colour, int width, int rop) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    const int mode = SetROP2(dc, rop);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    if (a.x == b.x && a.y == b.y) LineTo(dc, b.x + 1, b.y);
    SetROP2(dc, mode);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Each tool chosen with its key, dragged over the picture of distinct pixels with the default
// medium width (3) and its colour, saved, and compared with the same drawing done here; an undo
// after each gives the picture back for the next.
TEST_F(EditorE2e, EachDrawingToolSavesWhatThePlatformDrawsAndUndoTakesItAway) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenNoise(&hwnd));
    const Picture noise = PixelatedNoise(RECT{0, 0, 0, 0});
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, noise));

    const POINT a = {20, 10}, b = {150, 55}, mid = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    const COLORREF red = RGB(255, 0, 0), yellow = RGB(255, 255, 0);
    auto box = [&](bool ellipse) {
        return [=](HDC dc) {
            HPEN pen = CreatePen(PS_SOLID, 3, red);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            if (ellipse) Ellipse(dc, a.x, a.y, b.x + 1, b.y + 1);
            else Rectangle(dc, a.x, a.y, b.x + 1, b.y + 1);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        };
    };
    auto line = [&](bool arrow) {
        return [=](HDC dc) {
            Segment(dc, a, b, red, 3, R2_COPYPEN);
            ArrowHead head;
            if (!arrow || !MakeArrowHead(a, b, 3, &head)) return;
            HBRUSH fill = CreateSolidBrush(red);
            HPEN edge = CreatePen(PS_SOLID, 1, red);
            HGDIOBJ oldBrush = SelectObject(dc, fill);
            HGDIOBJ oldPen = SelectObject(dc, edge);
            const POINT corners[3] = {head.tip, head.left, head.right};
            Polygon(dc, corners, 3);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(edge);
            DeleteObject(fill);
        };
    };
    // The pen and the highlighter draw as the mouse moves: a dot where the button went down, then
    // a piece to each place the mouse was taken (the start, the middle, the end).
    auto stroke = [&](COLORREF colour, int width, int rop) {
        return [=](HDC dc) {
            Segment(dc, a, a, colour, width, rop);
            Segment(dc, a, mid, colour, width, rop);
            Segment(dc, mid, b, colour, width, rop);
        };
    };
    struct Case {
        const char* name;
        WORD key;
        std::function<void(HDC)> draw;
    } cases[] = {
        {"rectangle", 'R', box(false)},
        {"ellipse", 'E', box(true)},
        {"line", 'L', line(false)},
        {"arrow", 'A', line(true)},
        {"pen", 'P', stroke(red, 3, R2_COPYPEN)},
        {"highlighter", 'H', stroke(yellow, 15, R2_MASKPEN)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        robot_.Settle();
        ASSERT_TRUE(app_.Foreground(hwnd));
        app_.CatchUp();
        Tap(c.key);
        robot_.Settle();
        ASSERT_NO_FATAL_FAILURE(DragInClient(hwnd, a, b));
        const Picture want = DrawnOnNoise(c.draw);
        ASSERT_FALSE(SamePicture(noise, want)) << "the drawing changes the picture";
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, want));
        EXPECT_TRUE(SamePicture(want, Save(hwnd, c.name)));
        ASSERT_NO_FATAL_FAILURE(Control(hwnd, 'Z'));
        ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, noise));
    }
    {
        SCOPED_TRACE("the highlighter keeps dark pixels dark: each is the pixel AND yellow");
        const Picture lit = DrawnOnNoise(stroke(yellow, 15, R2_MASKPEN));
        const COLORREF under = Noise(mid.x, mid.y), got = lit.At(mid.x, mid.y);
        EXPECT_EQ(under & yellow, got);
    }
    {
        SCOPED_TRACE("Escape while dragging a rectangle");
        ASSERT_TRUE(app_.Foreground(hwnd));
        Tap('R');
        robot_.Settle();
        const RECT client = ClientOnScreen(hwnd);
        ASSERT_TRUE(PointerTo(client.left + a.x, client.top + a.y));
        ASSERT_TRUE(Xdotool("mousedown 1"));
        ASSERT_TRUE(PointerTo(client.left + b.x, client.top + b.y));
        Tap(VK_ESCAPE);
        robot_.Settle();
        ASSERT_TRUE(Xdotool("mouseup 1"));
        EXPECT_TRUE(SamePicture(noise, Save(hwnd, "escaped")));
    }
}

// A pen stroke dragged out of the window to the left, down outside it and back in: the stroke
// goes where the mouse went and the picture clips it; nothing runs down its left edge.
TEST_F(EditorE2e, APenStrokeOutOfTheWindowIsClippedNotDrawnAlongTheEdge) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenNoise(&hwnd));
    const Picture noise = PixelatedNoise(RECT{0, 0, 0, 0});
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, noise));
    robot_.Settle();
    ASSERT_TRUE(app_.Foreground(hwnd));
    app_.CatchUp();
    Tap('P');
    robot_.Settle();
    const RECT client = ClientOnScreen(hwnd);
    RECT window;
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    const int outside = -(client.left - window.left) - 30;  // beyond the window's frame
    ASSERT_GT(client.left + outside, 0) << "room left of the window";
    const POINT path[] = {{30, 12}, {outside, 12}, {outside, 55}, {30, 55}};
    ASSERT_TRUE(PointerTo(client.left + path[0].x, client.top + path[0].y));
    ASSERT_TRUE(Xdotool("mousedown 1"));
    for (size_t i = 1; i < std::size(path); ++i)
        ASSERT_TRUE(PointerTo(client.left + path[i].x, client.top + path[i].y)) << "the pointer moves";
    ASSERT_TRUE(Xdotool("mouseup 1"));
    const COLORREF red = RGB(255, 0, 0);
    const Picture want = DrawnOnNoise([&](HDC dc) {
        Segment(dc, path[0], path[0], red, 3, R2_COPYPEN);
        for (size_t i = 1; i < std::size(path); ++i) Segment(dc, path[i - 1], path[i], red, 3, R2_COPYPEN);
    });
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, want));
    const Picture saved = Save(hwnd, "pen_outside");
    EXPECT_TRUE(SamePicture(want, saved));
    for (int y = 16; y <= 51; ++y)
        EXPECT_EQ(Noise(0, y), saved.At(0, y)) << "column 0 at " << y << " keeps its pixel";
}

// Draw > Block Size > 16 Pixels, then pixelate to the picture's bottom-right corner: blocks of
// 16, and the remnants of 3 pixels at the right and the bottom joined to the blocks beside
// them, so that the corner pixel is averaged with its neighbours too.
TEST_F(EditorE2e, PixelateInBlocksOf16ReachesThePictureEdges) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenNoise(&hwnd));
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, PixelatedNoise(RECT{0, 0, 0, 0})));
    robot_.Settle();
    ASSERT_TRUE(app_.Foreground(hwnd));
    ASSERT_TRUE(ChooseMenuItem(app_, 'W', {'Z', '1'})) << "Draw > Block Size > 16 Pixels";
    ASSERT_NO_FATAL_FAILURE(robot_.Choose(hwnd, 'W', 'X'));
    robot_.Settle();
    ASSERT_NO_FATAL_FAILURE(DragInClient(hwnd, POINT{150, 40}, POINT{kNoiseW - 1, kNoiseH - 1}));
    const Picture want = PixelatedNoise(RECT{150, 40, kNoiseW, kNoiseH}, 16);
    ASSERT_NE(Noise(kNoiseW - 1, kNoiseH - 1), want.At(kNoiseW - 1, kNoiseH - 1)) << "the corner pixel is averaged";
    ASSERT_EQ(want.At(kNoiseW - 19, kNoiseH - 19), want.At(kNoiseW - 1, kNoiseH - 1)) << "in one block of 19 x 19";
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, want));
    EXPECT_TRUE(SamePicture(want, Save(hwnd, "pixelated_16")));
}

// The font of texts and markers, as the program makes it.
HFONT DrawFont(int height) {
    return CreateFontW(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

// A text typed in place (Latin, Cyrillic and CJK, as the keyboard gives them in UTF-16), Enter;
// then two step markers clicked: "1" and "2" in filled circles.
TEST_F(EditorE2e, TextTypedInPlaceAndNumberedStepMarkersSaveWhatThePlatformDraws) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenNoise(&hwnd));
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, PixelatedNoise(RECT{0, 0, 0, 0})));
    const RECT client = ClientOnScreen(hwnd);
    const POINT textAt = {30, 20}, first = {130, 30}, second = {170, 45};
    const COLORREF red = RGB(255, 0, 0);

    robot_.Settle();
    ASSERT_TRUE(app_.Foreground(hwnd));
    Tap('T');
    robot_.Settle();
    ASSERT_TRUE(PointerClick(client.left + textAt.x, client.top + textAt.y));
    robot_.Settle();
    TypeText("Hi 42 \xd0\x96\xd1\x8b \xe4\xb8\xad\xe6\x96\x87x");  // UTF-8
    Tap(VK_BACK);  // the x taken back
    Tap(VK_RETURN);
    robot_.Settle();
    Tap('S');
    robot_.Settle();
    ASSERT_TRUE(PointerClick(client.left + first.x, client.top + first.y));
    robot_.Settle();
    ASSERT_TRUE(PointerClick(client.left + second.x, client.top + second.y));

    const Picture want = DrawnOnNoise([&](HDC dc) {
        SetBkMode(dc, TRANSPARENT);
        HFONT font = DrawFont(20);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextColor(dc, red);
        const std::wstring typed = L"Hi 42 \u0416\u044b \u4e2d\u6587";
        TextOutW(dc, textAt.x, textAt.y, typed.c_str(), static_cast<int>(typed.size()));
        SelectObject(dc, oldFont);
        DeleteObject(font);
        int number = 1;
        for (POINT at : {first, second}) {
            HBRUSH fill = CreateSolidBrush(red);
            HPEN edge = CreatePen(PS_SOLID, 1, red);
            HGDIOBJ oldBrush = SelectObject(dc, fill);
            HGDIOBJ oldPen = SelectObject(dc, edge);
            Ellipse(dc, at.x - 12, at.y - 12, at.x + 13, at.y + 13);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(edge);
            DeleteObject(fill);
            HFONT small = DrawFont(15);
            oldFont = SelectObject(dc, small);
            SetTextColor(dc, RGB(255, 255, 255));
            const std::string digits = std::to_string(number++);
            RECT box = {at.x - 12, at.y - 12, at.x + 13, at.y + 13};
            DrawTextA(dc, digits.c_str(), static_cast<int>(digits.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
            SelectObject(dc, oldFont);
            DeleteObject(small);
        }
    });
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, want));
    EXPECT_TRUE(SamePicture(want, Save(hwnd, "text_and_steps")));
}

// Characters beyond the first plane come from the keyboard as the two units of a surrogate
// pair; Backspace takes back the whole character, never half of it, and the text saved is
// what the platform draws of the characters kept.
TEST_F(EditorE2e, ACharacterBeyondTheFirstPlaneIsTypedAndTakenBackWhole) {
    HWND hwnd = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenNoise(&hwnd));
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, PixelatedNoise(RECT{0, 0, 0, 0})));
    const RECT client = ClientOnScreen(hwnd);
    const POINT textAt = {30, 20};

    robot_.Settle();
    ASSERT_TRUE(app_.Foreground(hwnd));
    Tap('T');
    robot_.Settle();
    ASSERT_TRUE(PointerClick(client.left + textAt.x, client.top + textAt.y));
    robot_.Settle();
    TypeText("Z\xf0\x9f\x98\x80\xf0\x9d\x90\x80q");  // Z, U+1F600, U+1D400, q (UTF-8)
    Tap(VK_BACK);  // the q
    Tap(VK_BACK);  // both halves of U+1D400
    Tap(VK_RETURN);
    robot_.Settle();

    const Picture want = DrawnOnNoise([&](HDC dc) {
        SetBkMode(dc, TRANSPARENT);
        HFONT font = DrawFont(20);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextColor(dc, RGB(255, 0, 0));
        const std::wstring kept = L"Z\U0001F600";
        TextOutW(dc, textAt.x, textAt.y, kept.c_str(), static_cast<int>(kept.size()));
        SelectObject(dc, oldFont);
        DeleteObject(font);
    });
    ASSERT_NO_FATAL_FAILURE(WaitShows(hwnd, want));
    EXPECT_TRUE(SamePicture(want, Save(hwnd, "beyond_the_first_plane")));
}

}  // namespace
