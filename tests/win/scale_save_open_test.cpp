// A picture the size of three 4K monitors side by side (11520 x 2160), saved through the Save
// command in every type and opened back through the Open command: no bitmap, block or writer
// limit may cut it short, and each file keeps what its format keeps.
#include "app/AppGlobals.h"
#include "app/ColorDepth.h"
#include "app/GifJob.h"
#include "app/SaveCommand.h"
#include "app/SaveState.h"
#include "app/res/resource.h"
#include "image/SaveFile.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/TestFiles.h"
#include "tests/win/open_command_fixture.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tessary_e2e::DeleteTree;
using tessary_e2e::ReadBytes;

const int kW = 11520, kH = 2160;
const int kMark = 24;  // the corner marks' side

// Pixel (x, y), y from the top: gradients that differ along both axes, and a mark of its own
// colour at each corner, so that a flipped, shifted or cut picture shows.
COLORREF ScaleColour(int x, int y) {
    const bool left = x < kMark, right = x >= kW - kMark, top = y < kMark, bottom = y >= kH - kMark;
    if (top && left) return RGB(255, 0, 0);
    if (top && right) return RGB(0, 255, 0);
    if (bottom && left) return RGB(0, 0, 255);
    if (bottom && right) return RGB(255, 255, 0);
    return RGB(x * 256 / kW, y * 256 / kH, (x / 64 + y / 16) & 0xFF);
}

// The picture as a bottom-up 24-bit DIB's rows, and as R, G, B top row first.
std::vector<BYTE> ScaleBits(std::vector<unsigned char>* topDown) {
    const DWORD stride = DibRowBytes(kW, 24);
    std::vector<BYTE> bits(static_cast<size_t>(stride) * kH);
    topDown->resize(3 * static_cast<size_t>(kW) * kH);
    unsigned char* out = topDown->data();
    for (int y = 0; y < kH; ++y) {
        BYTE* row = &bits[static_cast<size_t>(kH - 1 - y) * stride];
        for (int x = 0; x < kW; ++x, out += 3) {
            const COLORREF c = ScaleColour(x, y);
            row[3 * x] = out[2] = GetBValue(c), row[3 * x + 1] = out[1] = GetGValue(c), row[3 * x + 2] = out[0] = GetRValue(c);
        }
    }
    return bits;
}

// Colour of pixel (x, y), from the top, of a packed 8- or 24-bit image.
COLORREF PackedPixel(const BITMAPINFO* dib, int x, int y) {
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    const BYTE* row = DibBits(&h) + static_cast<size_t>(h.biHeight - 1 - y) * DibRowBytes(h.biWidth, h.biBitCount);
    if (h.biBitCount == 24) return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    const RGBQUAD& q = dib->bmiColors[row[x]];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// A packed 8- or 24-bit image as its pixels' R, G, B, top row first.
std::vector<unsigned char> TopDownRgb(const BITMAPINFO* dib) {
    std::vector<unsigned char> rgb(3 * static_cast<size_t>(kW) * kH);
    unsigned char* out = rgb.data();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x, out += 3) {
            const COLORREF c = PackedPixel(dib, x, y);
            out[0] = GetRValue(c), out[1] = GetGValue(c), out[2] = GetBValue(c);
        }
    return rgb;
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == kGifJobDoneCommand) {
        OnGifJobDone();
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

SaveDialogAnswer s_saveAnswer;
SaveDialogAnswer AnswerSave() { return s_saveAnswer; }

// The world of the Save and Open commands, as a capture of the whole desktop leaves it: the
// image DCs hold the picture and the current image is the picture at 24 bits.
class ThreeMonitorPicture : public testing::Test {
protected:
    void SetUp() override {
        g_hdcScreen = CDcOwner::Display();
        ASSERT_NE(g_hdcScreen.Get(), nullptr);
        g_bPaletteDevice = GetDeviceCaps(g_hdcScreen, BITSPIXEL) < 16;
        if (g_bPaletteDevice) GTEST_SKIP() << "a palette display shows the picture through its palette: no 24-bit comparison";
        g_nSysPalSize = GetDeviceCaps(g_hdcScreen, SIZEPALETTE);

        const std::vector<BYTE> bits = ScaleBits(&m_picture);
        BITMAPINFOHEADER header;
        DibInitHeader(&header, kW, kH, 24);
        for (CBitmapSlot* slot : {&g_hdcCapture, &g_hdcImage, &g_hdcImage2}) {
            ASSERT_TRUE(slot->Create(g_hdcScreen));
            CBitmapOwner picture = CompatibleBitmap(g_hdcScreen, kW, kH);
            ASSERT_TRUE(picture) << "a desktop-sized bitmap";
            ASSERT_EQ(kH, SetDIBits(g_hdcScreen, picture, 0, kH, bits.data(), reinterpret_cast<BITMAPINFO*>(&header),
                                    DIB_RGB_COLORS));
            slot->Put(std::move(picture));
        }
        g_hDib = DibAlloc(DibTotalSize(&header));
        ASSERT_NE(nullptr, g_hDib) << "a desktop-sized block";
        g_lpDib = static_cast<BITMAPINFO*>(DibLock(g_hDib));
        g_lpDib->bmiHeader = header;
        std::memcpy(DibBits(&g_lpDib->bmiHeader), bits.data(), bits.size());
        m_bits = bits;
        g_cxDraw = kW;
        g_cyDraw = kH;
        g_iColorDepth = g_iLastDepth = 24;
        g_bGifBusy = false;
        g_bGifIdle = true;
        g_b8BitMode = false;
        g_bSplash = false;
        g_bHaveImage = true;
        g_bUnsaved = true;
        g_bFromCaptureCommand = false;
        g_hPalette.Reset();
        g_rcCapture = RECT{0, 0, kW, kH};

        m_hwnd = imagetest::MainWindowWithDepthMenu("TessaryScaleTestMain", "Scale test", MainProc);
        ASSERT_NE(nullptr, m_hwnd);

        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        m_folder = std::string(temp) + "tessary_scale_test_" + std::to_string(GetCurrentProcessId()) + "\\";
        DeleteTree(m_folder);
        CreateDirectoryA(m_folder.c_str(), nullptr);
        opentest::s_boxes.clear();
        opentest::s_chosen.clear();
        m_previousSink = SetMessageSink(opentest::RecordBox);
        m_previousSave = SetSaveDialogRunner(AnswerSave);
        m_previousOpen = SetOpenDialogRunner(opentest::AnswerDialog);
    }

    void TearDown() override {
        FinishGifJob();
        PumpMessages();
        if (m_previousSink) SetMessageSink(m_previousSink);
        if (m_previousSave) SetSaveDialogRunner(m_previousSave);
        if (m_previousOpen) SetOpenDialogRunner(m_previousOpen);
        if (m_hwnd) DestroyWindow(m_hwnd);
        if (!m_folder.empty()) DeleteTree(m_folder);
        FreeConversionBlocks();
        DibFree(g_hDib);
        g_hDib = nullptr;
        g_lpDib = nullptr;
        g_lpDib2 = nullptr;
        for (HDC dc : {g_hdcScreen.Get(), g_hdcImage.Get(), g_hdcImage2.Get(), g_hdcCapture.Get()})
            if (dc) SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
        g_hPalette.Reset();
        for (CBitmapSlot* slot : {&g_hdcImage, &g_hdcImage2, &g_hdcCapture}) slot->Destroy();
        g_hdcScreen.Reset();
        g_iColorDepth = g_iLastDepth = 24;
        g_bGifBusy = false;
        g_bGifIdle = true;
        g_b8BitMode = false;
        g_bHaveImage = false;
        g_bStartSplash = true;
        g_rcCapture = RECT{};
        g_dwDibSize = 0;
        g_bmfHeader = {};
    }

    std::string Save(const char* name, int type) {
        s_saveAnswer = SaveDialogAnswer{};
        s_saveAnswer.result = IDOK;
        s_saveAnswer.pathName = m_folder + name;
        s_saveAnswer.fileName = name;
        s_saveAnswer.filterIndex = type;
        opentest::s_boxes.clear();
        RunSaveCommand(m_hwnd);
        FinishGifJob();
        PumpMessages();
        EXPECT_TRUE(opentest::s_boxes.empty()) << opentest::s_boxes[0].text;
        return m_folder + name + SaveExtension(type);
    }

    // The file decoded, top row first, 3 bytes a pixel; empty when stb cannot read it whole.
    static std::vector<unsigned char> Decode(const std::string& path) {
        const std::vector<unsigned char> file = ReadBytes(path);
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 3);
        if (!pixels) {
            ADD_FAILURE() << path << ": " << stbi_failure_reason();
            return {};
        }
        EXPECT_EQ(kW, w) << path;
        EXPECT_EQ(kH, h) << path;
        std::vector<unsigned char> rgb;
        if (w == kW && h == kH) rgb.assign(pixels, pixels + 3 * static_cast<size_t>(kW) * kH);
        stbi_image_free(pixels);
        return rgb;
    }

    // Counts the pixels of a decoded picture more than `tolerance` (summed over R, G, B) from
    // the wanted ones, telling the first few when none may be.
    static int CountWrong(const std::vector<unsigned char>& rgb, const std::vector<unsigned char>& want, int tolerance,
                          const char* what) {
        if (rgb.size() != want.size()) {
            ADD_FAILURE() << what << ": " << rgb.size() / 3 << " pixels, not " << want.size() / 3;
            return kW * kH;
        }
        if (tolerance == 0 && std::memcmp(rgb.data(), want.data(), rgb.size()) == 0) return 0;
        int wrong = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            const int off = std::abs(rgb[i] - want[i]) + std::abs(rgb[i + 1] - want[i + 1]) + std::abs(rgb[i + 2] - want[i + 2]);
            if (off > tolerance && wrong++ < 3 && tolerance == 0)
                ADD_FAILURE() << what << ": pixel " << i / 3 % kW << "," << i / 3 / kW << " is off by " << off;
        }
        return wrong;
    }

    void ExpectOpened(const std::string& path) {
        opentest::s_boxes.clear();
        opentest::s_chosen = path;
        RunOpenCommand(m_hwnd);
        EXPECT_TRUE(opentest::s_boxes.empty()) << opentest::s_boxes[0].text;
        ASSERT_NE(nullptr, g_lpDib);
        ASSERT_EQ(kW, g_lpDib->bmiHeader.biWidth);
        ASSERT_EQ(kH, g_lpDib->bmiHeader.biHeight);
        ASSERT_EQ(24, g_lpDib->bmiHeader.biBitCount);
        EXPECT_EQ(40 + DibRowBytes(kW, 24) * kH, g_dwDibSize);
        EXPECT_EQ(kW, g_cxDraw);
        EXPECT_EQ(kH, g_cyDraw);
        EXPECT_EQ(kW, g_rcCapture.right);
        EXPECT_EQ(kH, g_rcCapture.bottom);
        EXPECT_TRUE(g_bHaveImage);
        if (std::memcmp(DibBits(&g_lpDib->bmiHeader), m_bits.data(), m_bits.size()) != 0) {
            EXPECT_EQ(0, CountWrong(TopDownRgb(g_lpDib), m_picture, 0, "opened image")) << "the whole picture";
        }
        // The image DCs show it too, to their far corners.
        for (HDC dc : {g_hdcImage.Get(), g_hdcImage2.Get(), g_hdcCapture.Get()})
            for (POINT p : {POINT{0, 0}, POINT{kW - 1, 0}, POINT{0, kH - 1}, POINT{kW - 1, kH - 1}, POINT{kW / 2, kH / 3}})
                EXPECT_EQ(ScaleColour(p.x, p.y), GetPixel(dc, p.x, p.y)) << p.x << "," << p.y;
    }

    std::vector<unsigned char> m_picture;  // the picture's pixels, top row first
    std::vector<BYTE> m_bits;              // and as the rows of a 24-bit DIB
    HWND m_hwnd = nullptr;
    std::string m_folder;
    MessageSink m_previousSink = nullptr;
    SaveDialogRunner m_previousSave = nullptr;
    OpenDialogRunner m_previousOpen = nullptr;
};

TEST_F(ThreeMonitorPicture, IsSavedInEveryTypeWholeAndOpensBack) {
    const std::string bmp = Save("desktop", SAVE_BMP);
    {
        const std::vector<unsigned char> file = ReadBytes(bmp);
        ASSERT_EQ(14u + 40u + m_bits.size(), file.size()) << "every row written";
        EXPECT_EQ(kW, *reinterpret_cast<const LONG*>(&file[18]));
        EXPECT_EQ(kH, *reinterpret_cast<const LONG*>(&file[22]));
        EXPECT_EQ(24, file[28] | file[29] << 8);
        // The rows as the picture's DIB has them, byte for byte (stb's reader takes seconds here).
        if (std::memcmp(&file[54], m_bits.data(), m_bits.size()) != 0) {
            const std::vector<unsigned char> rgb = Decode(bmp);
            EXPECT_EQ(0, CountWrong(rgb, m_picture, 0, "BMP"));
        }
    }
    const std::string png = Save("desktop", SAVE_PNG);
    {
        const std::vector<unsigned char> rgb = Decode(png);
        ASSERT_FALSE(rgb.empty());
        EXPECT_EQ(0, CountWrong(rgb, m_picture, 0, "PNG"));
    }
    const std::string jpeg = Save("desktop", SAVE_JPEG);
    {
        const std::vector<unsigned char> rgb = Decode(jpeg);
        ASSERT_FALSE(rgb.empty());
        // The gradients are smooth but for the blue steps and the marks' edges, which blur.
        EXPECT_LT(CountWrong(rgb, m_picture, 48, "JPEG"), kW * kH / 50);
        for (POINT p : {POINT{kMark / 2, kMark / 2}, POINT{kW - kMark / 2, kMark / 2}, POINT{kMark / 2, kH - kMark / 2},
                        POINT{kW - kMark / 2, kH - kMark / 2}}) {
            const unsigned char* got = &rgb[3 * (static_cast<size_t>(p.y) * kW + p.x)];
            const COLORREF want = ScaleColour(p.x, p.y);
            EXPECT_LT(std::abs(got[0] - GetRValue(want)) + std::abs(got[1] - GetGValue(want)) +
                          std::abs(got[2] - GetBValue(want)), 60)
                << "the mark at " << p.x << "," << p.y;
        }
    }
    const std::string gif = Save("desktop", SAVE_GIF);
    {
        ASSERT_NE(nullptr, g_lpDib);
        ASSERT_EQ(8, g_lpDib->bmiHeader.biBitCount) << "GIF is written from the 8-bit image";
        ASSERT_EQ(kW, g_lpDib->bmiHeader.biWidth);
        ASSERT_EQ(kH, g_lpDib->bmiHeader.biHeight);
        const BITMAPINFO* const eight = g_lpDib;
        const std::vector<unsigned char> rgb = Decode(gif);
        ASSERT_FALSE(rgb.empty());
        EXPECT_EQ(0, CountWrong(rgb, TopDownRgb(eight), 0, "GIF"));
        // The 8-bit image is still the picture, within what 256 colours keep.
        for (POINT p : {POINT{0, 0}, POINT{kW - 1, kH - 1}, POINT{kW / 2, kH / 2}}) {
            const COLORREF want = ScaleColour(p.x, p.y), got = PackedPixel(eight, p.x, p.y);
            EXPECT_LT(std::abs(GetRValue(got) - GetRValue(want)) + std::abs(GetGValue(got) - GetGValue(want)) +
                          std::abs(GetBValue(got) - GetBValue(want)), 120)
                << p.x << "," << p.y;
        }
    }

    ExpectOpened(bmp);
    ExpectOpened(png);
}

}  // namespace
