// The Open command on the image world of the conversion tests: the file the user chooses (the
// dialog replaced by the test) becomes the current image in its block and in the three image
// DCs, and the image it replaces is released.
#include "tests/win/open_command_fixture.h"

#include "image/Dib.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace opentest;

// A BMP file of the picture at 24 bits, or at 8 bits with the four colours first in its table.
std::vector<unsigned char> MakeBmp(int bits) {
    const COLORREF table[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    // The header leaves its colour count at 0, which at 8 bits means a full table, so all 256
    // entries are written though the pixels use four.
    const unsigned entries = bits == 8 ? 256 : 0;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    const unsigned rowBytes = ((kFileW * bits + 31) / 32) * 4;
    const unsigned offBits = 54 + entries * 4;
    std::vector<unsigned char> out;
    // Writes the low n bytes of v, lowest first, as BMP fields are stored: put(54, 4) gives 54, 0,
    // 0, 0.
    auto put = [&](unsigned v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    out.push_back('B'), out.push_back('M'), put(offBits + rowBytes * kFileH, 4), put(0, 4), put(offBits, 4);
    put(40, 4), put(kFileW, 4), put(kFileH, 4), put(1, 2), put(bits, 2), put(0, 4), put(0, 4);  // biSizeImage 0
    put(0, 4), put(0, 4), put(0, 4), put(0, 4);
    for (unsigned i = 0; i < entries; ++i) {
        const COLORREF c = i < 4 ? table[i] : RGB(i, i, i);
        put(GetBValue(c), 1), put(GetGValue(c), 1), put(GetRValue(c), 1), put(0, 1);
    }
    // A positive height means bottom-up rows, so the last picture row goes first.
    for (int y = kFileH - 1; y >= 0; --y) {
        // Padding bytes keep 0xCD, so a reader that took them for pixels would show wrong colours.
        std::vector<unsigned char> row(rowBytes, 0xCD);
        for (int x = 0; x < kFileW; ++x) {
            const COLORREF c = FileColour(x, y);
            if (bits == 24) {
                row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
            } else {
                // The search ends only on a match, so FileColour must return one of the four table
                // colours.
                unsigned char index = 0;
                while (table[index] != c) ++index;
                row[x] = index;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

class SaveOpen : public OpenCommandWorld {
protected:
    SaveOpen() : OpenCommandWorld("tessary_open_test") {}

    // Checks the state after a successful open of a MakeBmp file; bits is the file's depth, which
    // the current image must keep.
    void ExpectOpened(WORD bits) {
        ASSERT_NE(nullptr, g_lpDib);
        EXPECT_EQ(kFileW, g_lpDib->bmiHeader.biWidth);
        EXPECT_EQ(kFileH, g_lpDib->bmiHeader.biHeight);
        EXPECT_EQ(bits, g_lpDib->bmiHeader.biBitCount);
        const DWORD table = bits == 8 ? 1024 : 0;
        // The size covers header, table and padded rows, worked out from the dimensions because
        // the file gives biSizeImage as 0. The 14-byte file header is counted only in bfSize and
        // bfOffBits below.
        EXPECT_EQ(40 + table + ((kFileW * bits + 31) / 32) * 4 * kFileH, g_dwDibSize);
        EXPECT_EQ(14 + 40 + table, g_bmfHeader.bfOffBits);
        EXPECT_EQ(g_dwDibSize + 14, g_bmfHeader.bfSize);
        EXPECT_EQ(0, g_rcCapture.left);
        EXPECT_EQ(kFileW, g_rcCapture.right);
        EXPECT_EQ(kFileH, g_rcCapture.bottom);
        EXPECT_TRUE(g_bHaveImage);
        EXPECT_FALSE(g_bStartSplash);
        EXPECT_EQ(kFileW, g_cxDraw);
        EXPECT_EQ(kFileH, g_cyDraw);
        EXPECT_EQ(GetCurrentObject(g_hdcCapture, OBJ_BITMAP), g_hdcCapture.Bitmap())
            << "the capture bitmap is the one in its DC";
        // On a palette display GetPixel returns the nearest palette colour, so exact comparison
        // would fail.
        if (g_bPaletteDevice) return;
        for (HDC dc : {g_hdcImage.Get(), g_hdcImage2.Get(), g_hdcCapture.Get()})
            for (POINT p : {POINT{0, 0}, POINT{kFileW - 1, 0}, POINT{5, kFileH - 1}, POINT{30, 10}})
                EXPECT_EQ(FileColour(p.x, p.y), GetPixel(dc, p.x, p.y)) << p.x << "," << p.y;
    }

};

TEST_F(SaveOpen, EachFileBecomesTheCurrentImageAndTheOneBeforeIsReleased) {
    const long blocks = DibLiveBlocks();
    s_chosen = Write("first.bmp", MakeBmp(24));
    RunOpenCommand(m_hwnd);
    EXPECT_TRUE(s_boxes.empty());
    ExpectOpened(24);
    EXPECT_EQ(blocks, DibLiveBlocks()) << "the capture's block went when the file's came";
    // Counted after the first open, so the loop compares one opened image with the next and not
    // with the fixture's starting objects.
    const long objects = LiveTrackedGdiObjects();

    // After the 24-bit file above, this order changes depth at every step, both ways, so a block
    // or bitmap kept from either depth would raise the counts.
    for (int bits : {8, 24, 8}) {
        SCOPED_TRACE(bits);
        s_chosen = Write("next" + std::to_string(bits) + ".bmp", MakeBmp(bits));
        RunOpenCommand(m_hwnd);
        ExpectOpened(static_cast<WORD>(bits));
        EXPECT_EQ(blocks, DibLiveBlocks()) << "one block for the current image";
        EXPECT_EQ(objects, LiveTrackedGdiObjects()) << "the bitmaps replaced are deleted";
    }
}

TEST_F(SaveOpen, BadFileOrCancelLeavesTheCurrentImage) {
    BITMAPINFO* const before = g_lpDib;
    const DibHandle block = g_hDib;
    // The boxes are the expected texts in order: the 4-byte file brings two, the 30-byte one
    // without a BMP signature only the second, and the missing file its own path.
    struct Case {
        const char* what;
        std::string path;
        std::vector<std::string> boxes;
    } cases[] = {
        {"cancelled", "", {}},
        {"too short", Write("short.bmp", {'B', 'M', 1, 2}), {"Not A Valid DIB File!", "This is not a valid BITMAP file"}},
        {"no header", Write("junk.bmp", std::vector<unsigned char>(30, 'x')), {"This is not a valid BITMAP file"}},
        {"missing", m_folder + "nothing_here.bmp", {m_folder + "nothing_here.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_boxes.clear();
        s_chosen = c.path;
        RunOpenCommand(m_hwnd);
        // Must stop here on a mismatch, since the loop below indexes s_boxes by the expected
        // count.
        ASSERT_EQ(c.boxes.size(), s_boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) EXPECT_EQ(c.boxes[i], s_boxes[i].text);
        EXPECT_EQ(before, g_lpDib);
        EXPECT_EQ(block, g_hDib);
        // No case opens a file, so both flags must still be as they were before the first one.
        EXPECT_FALSE(g_bHaveImage);
        EXPECT_TRUE(g_bStartSplash);
    }
}

// The 62 bytes before the pixels of a bottom-up file of width x height at bits (1 or 24); the
// pixels are left out: a file that ends early reads as zeros.
std::vector<unsigned char> HeadOnly(unsigned width, unsigned height, int bits) {
    std::vector<unsigned char> out;
    auto put = [&](unsigned v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // Two 4-byte entries at 1 bit, black and white; a 24-bit file has no table, so its head is 54
    // bytes.
    const unsigned table = bits == 1 ? 8 : 0;
    out.push_back('B'), out.push_back('M'), put(0, 4), put(0, 4), put(54 + table, 4);
    put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(bits, 2), put(0, 4), put(0, 4);
    put(0, 4), put(0, 4), put(0, 4), put(0, 4);
    if (bits == 1) put(0, 4), put(0xFFFFFF, 4);
    return out;
}

TEST_F(SaveOpen, APictureTooLargeToHoldIsToldSoAndLeavesTheCurrentImage) {
    BITMAPINFO* const before = g_lpDib;
    const DibHandle block = g_hDib;
    const long blocks = DibLiveBlocks();
    const long objects = LiveTrackedGdiObjects();
    // The two cases fail at different stages. A 24-bit row of 20000 pixels is 60000 bytes, times
    // 20000 rows 1.2 GB. A 1-bit row of 45000 pixels is 1407 words or 5628 bytes, 253 MB in all,
    // but at 4 bytes a pixel the same picture needs 8.1 GB.
    const struct Case {
        const char* what;
        std::vector<unsigned char> file;
    } cases[] = {
        // 1.2 GB at 24 bits: the reader's cap.
        {"beyond what the reader takes", HeadOnly(20000, 20000, 24)},
        // 253 MB at 1 bit, which the reader takes, but 8 GB at the display's depth.
        {"beyond what the bitmaps can have", HeadOnly(45000, 45000, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_boxes.clear();
        s_chosen = Write("large.bmp", c.file);
        RunOpenCommand(m_hwnd);
        // Exactly one box: a second message from a later stage would fail here.
        ASSERT_EQ(1u, s_boxes.size());
        EXPECT_EQ(kPictureTooLargeText, s_boxes[0].text) << "too large, not invalid";
        EXPECT_EQ(before, g_lpDib);
        EXPECT_EQ(block, g_hDib);
        // The counts matter most in the second case, where the file has been read before the
        // failure and its block must be given back.
        EXPECT_EQ(blocks, DibLiveBlocks()) << "the file's block went";
        EXPECT_EQ(objects, LiveTrackedGdiObjects()) << "and so did the bitmaps made for it";
        EXPECT_FALSE(g_bHaveImage);
    }
}

}  // namespace
