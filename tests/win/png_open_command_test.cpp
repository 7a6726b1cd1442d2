// The Open command with PNG files: a PNG the user chooses becomes the current image exactly as
// a BMP does (block, file header, the three image DCs), and a damaged one changes nothing.
#include "image/Png.h"
#include "image/PngOpen.h"
#include "tests/win/open_command_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace opentest;

// The picture as a PNG from our writer: 24-bit RGB, or 8 or 4 bits with the four colours
// first in the table.
std::vector<unsigned char> MakePng(int bits) {
    const COLORREF table[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    const int entries = bits <= 8 ? 1 << bits : 0;
    const DWORD rowBytes = DibRowBytes(kFileW, static_cast<WORD>(bits));
    std::vector<unsigned char> dib(40 + entries * 4 + rowBytes * kFileH, 0xCD);
    BITMAPINFOHEADER header;
    DibInitHeader(&header, kFileW, kFileH, static_cast<WORD>(bits));
    std::memcpy(dib.data(), &header, sizeof header);
    auto* colours = reinterpret_cast<RGBQUAD*>(dib.data() + 40);
    for (int i = 0; i < entries; ++i) {
        const COLORREF c = i < 4 ? table[i] : RGB(i, i, i);
        colours[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
    for (int y = 0; y < kFileH; ++y) {
        unsigned char* row = dib.data() + 40 + entries * 4 + (kFileH - 1 - y) * rowBytes;
        if (bits == 4) std::memset(row, 0, rowBytes);
        for (int x = 0; x < kFileW; ++x) {
            const COLORREF c = FileColour(x, y);
            unsigned char index = 0;
            while (bits <= 8 && table[index] != c) ++index;
            if (bits == 24) row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
            else if (bits == 8) row[x] = index;
            else row[x / 2] |= x % 2 ? index : index << 4;
        }
    }
    PngMemorySink sink;
    EXPECT_EQ(PngWriteResult::Written,
              EncodePngDib(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), static_cast<DWORD>(dib.size()), sink));
    return sink.m_bytes;
}

class PngOpenCommand : public OpenCommandWorld {
protected:
    PngOpenCommand() : OpenCommandWorld("tessary_png_open_test") {}
};

TEST_F(PngOpenCommand, APngBecomesTheCurrentImageAsABmpDoes) {
    const long blocks = DibLiveBlocks();
    for (int bits : {24, 8, 4}) {
        SCOPED_TRACE(bits);
        s_boxes.clear();
        s_chosen = Write("picture" + std::to_string(bits) + ".png", MakePng(bits));
        RunOpenCommand(m_hwnd);
        EXPECT_TRUE(s_boxes.empty());
        ASSERT_NE(nullptr, g_lpDib);
        EXPECT_EQ(kFileW, g_lpDib->bmiHeader.biWidth);
        EXPECT_EQ(kFileH, g_lpDib->bmiHeader.biHeight);
        EXPECT_EQ(bits, g_lpDib->bmiHeader.biBitCount);
        const DWORD table = bits <= 8 ? 4u << bits : 0;
        EXPECT_EQ(40 + table + DibRowBytes(kFileW, static_cast<WORD>(bits)) * kFileH, g_dwDibSize);
        EXPECT_EQ(14 + 40 + table, g_bmfHeader.bfOffBits);
        EXPECT_EQ(kFileW, g_rcCapture.right);
        EXPECT_EQ(kFileH, g_rcCapture.bottom);
        EXPECT_TRUE(g_bHaveImage);
        EXPECT_FALSE(g_bStartSplash);
        EXPECT_EQ(blocks, DibLiveBlocks()) << "one block for the current image";
        if (g_bPaletteDevice) continue;
        for (HDC dc : {g_hdcImage.Get(), g_hdcImage2.Get(), g_hdcCapture.Get()})
            for (POINT p : {POINT{0, 0}, POINT{kFileW - 1, 0}, POINT{5, kFileH - 1}, POINT{30, 10}, POINT{8, 4}, POINT{9, 4}})
                EXPECT_EQ(FileColour(p.x, p.y), GetPixel(dc, p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST_F(PngOpenCommand, ADamagedPngIsToldAndTheCurrentImageStays) {
    BITMAPINFO* const before = g_lpDib;
    const DibHandle block = g_hDib;
    std::vector<unsigned char> png = MakePng(24);
    std::vector<unsigned char> cut(png.begin(), png.begin() + png.size() / 2);
    std::vector<unsigned char> damaged = png;
    damaged[29] ^= 0x40;  // the header's checksum
    for (const auto& bytes : {cut, damaged}) {
        s_boxes.clear();
        s_chosen = Write("bad.png", bytes);
        RunOpenCommand(m_hwnd);
        ASSERT_EQ(1u, s_boxes.size());
        EXPECT_EQ(0u, s_boxes[0].text.rfind(std::string(kPngInvalidText) + ":\n", 0)) << s_boxes[0].text;
        EXPECT_EQ(MessageOwner::App, s_boxes[0].owner);
        EXPECT_EQ(before, g_lpDib);
        EXPECT_EQ(block, g_hDib);
        EXPECT_FALSE(g_bHaveImage);
        EXPECT_TRUE(g_bStartSplash);
    }
}

}  // namespace
