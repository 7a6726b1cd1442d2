// The copy to the clipboard: the current image's own bytes as CF_DIB, nothing without an
// image, and packed images made from a DC at each depth an edit window can have.
#include "app/Clipboard.h"
#include "image/DibClipboard.h"
#include "image/Globals.h"
#include "tests/support/ClipboardText.h"
#include "tests/win/image_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using imagetest::ImageWorld;

// Gives back a copy of the clipboard's CF_DIB bytes, or an empty vector when the clipboard cannot
// be opened or holds no such format. It closes the clipboard again because the next copy in a test
// has to open it.
std::vector<unsigned char> ClipboardDib() {
    std::vector<unsigned char> bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    HANDLE data = GetClipboardData(CF_DIB);
    if (data) {
        const auto* p = static_cast<const unsigned char*>(GlobalLock(data));
        // The bytes are copied out because the handle stays the clipboard's. GlobalSize can be
        // larger than the size asked for at allocation, so the tests demand at least DibTotalSize
        // bytes and compare only that many.
        bytes.assign(p, p + GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

class ClipboardCopy : public ImageWorld {
protected:
    void SetUp() override {
        ImageWorld::SetUp();
        m_hwnd = CreateWindowA("STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        // CopyCurrentImage refuses while this flag is false. It is a global that outlives the
        // fixture, so TearDown clears it for the tests that follow.
        g_bHaveImage = true;
    }
    void TearDown() override {
        g_bHaveImage = false;
        DestroyWindow(m_hwnd);
        ImageWorld::TearDown();
    }
    HWND m_hwnd = nullptr;
};

TEST_F(ClipboardCopy, TheCurrentImageGoesAsItsOwnBytes) {
    // Text is put there first so that its absence after the copy proves the clipboard was emptied.
    ASSERT_TRUE(tessary_e2e::PutClipboardText("before"));
    ASSERT_TRUE(CopyCurrentImage(m_hwnd));
    const std::vector<unsigned char> dib = ClipboardDib();
    const DWORD total = DibTotalSize(&g_lpDib->bmiHeader);
    ASSERT_GE(dib.size(), total);
    EXPECT_EQ(0, std::memcmp(dib.data(), g_lpDib, total)) << "header and bits of the current image";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "the clipboard's earlier content is replaced";
}

TEST_F(ClipboardCopy, WithoutAnImageTheClipboardKeepsWhatItHad) {
    ASSERT_TRUE(tessary_e2e::PutClipboardText("kept"));
    // The refusal has to come before the clipboard is emptied, or the text would be lost.
    g_bHaveImage = false;
    EXPECT_FALSE(CopyCurrentImage(m_hwnd));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(ClipboardCopy, ImagesFromADcAtEachDepthKeepTheirPicture) {
    for (int bits : {24, 16, 8, 4}) {
        SCOPED_TRACE(bits);
        CDibBlock block = DibFromDc(g_hdcImage2, kW, kH, bits);
        ASSERT_TRUE(block);
        auto* info = static_cast<BITMAPINFO*>(DibLock(block.Get()));
        EXPECT_EQ(bits, info->bmiHeader.biBitCount);
        EXPECT_EQ(kW, info->bmiHeader.biWidth);
        EXPECT_EQ(kH, info->bmiHeader.biHeight);
        ASSERT_TRUE(CopyDibToClipboard(m_hwnd, &info->bmiHeader, DibBlockSize(block.Get())));
        const std::vector<unsigned char> dib = ClipboardDib();
        ASSERT_GE(dib.size(), DibTotalSize(&info->bmiHeader));
        EXPECT_EQ(0, std::memcmp(dib.data(), info, DibTotalSize(&info->bmiHeader)));
        if (bits == 24 && !g_bPaletteDevice) {
            // Rows are stored from the bottom up, so with a kH of 77 row 5 from the top is stored
            // row 71. Pixel 7 starts at byte 21 as blue, green, red, hence the reversed indices
            // below. A palette display is left out because it keeps only its nearest colours.
            const BYTE* row = DibBits(&info->bmiHeader) + (kH - 1 - 5) * DibRowBytes(kW, 24);  // row 5 from the top
            EXPECT_EQ(imagetest::PictureColor(7, 5), RGB(row[3 * 7 + 2], row[3 * 7 + 1], row[3 * 7])) << "bottom-up rows";
        }
        DibUnlock(block.Get());
    }
    EXPECT_FALSE(DibFromDc(g_hdcImage2, kW, kH, 32)) << "only the depths of the program";
}

TEST_F(ClipboardCopy, OnlyWholeUncompressedImagesAreCopied) {
    // A copy of the header, so the current image's own stays intact.
    BITMAPINFOHEADER header = g_lpDib->bmiHeader;
    header.biCompression = 3;
    EXPECT_FALSE(CopyDibToClipboard(m_hwnd, &header, 0));
    EXPECT_FALSE(CopyDibToClipboard(m_hwnd, &g_lpDib->bmiHeader, DibTotalSize(&g_lpDib->bmiHeader) - 1))
        << "a block shorter than its header says";
}

}  // namespace
