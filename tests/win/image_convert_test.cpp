// Conversions between pictures in device contexts and packed images, with the platform's GDI.
#include "tests/win/image_fixture.h"

#include <gtest/gtest.h>

namespace {

using imagetest::ImageWorld;
using imagetest::PictureColor;

// Checks conversions between device contexts and packed DIBs against a picture whose pixel colours
// can be computed. ConvertDcToDib returns the pixel bits and leaves the whole block in g_lpDib2;
// RenderAtDepth also draws that block into a target, PaintCaptureInto refills a block from the
// capture DC and paints it, and PrepareSaveDepth readies the source DC and the file header for a
// save. Results travel mostly through globals, which ImageWorld sets anew before each test, so a
// test changes only the ones it is about. Counts of live blocks and GDI objects show what was
// freed.
class ImageConvert : public ImageWorld {};

TEST_F(ImageConvert, DepthIsLimitedToFourToTwentyFour) {
    struct Case {
        int asked;
        WORD made;
    } cases[] = {{1, 4}, {-5, 4}, {4, 4}, {8, 8}, {16, 16}, {24, 24}, {32, 24}, {99, 24}};
    // GetDIBits needs a bitmap that is not selected into a DC, so a conversion that takes the
    // picture out has to select the same one again.
    HGDIOBJ picture = GetCurrentObject(g_hdcImage2, OBJ_BITMAP);
    for (const Case& c : cases) {
        BYTE* bits = ConvertDcToDib(g_hdcImage2, c.asked);
        ASSERT_NE(g_lpDib2, nullptr);
        const BITMAPINFOHEADER& h = g_lpDib2->bmiHeader;
        EXPECT_EQ(h.biBitCount, c.made) << c.asked;
        EXPECT_EQ(h.biWidth, kW);
        EXPECT_EQ(h.biHeight, kH);
        // DIB rows are padded to 4 bytes: 121 pixels at 4 bits fill 61 bytes and take 64, so 77
        // rows make 4928 bytes.
        EXPECT_EQ(h.biSizeImage, DibRowBytes(kW, c.made) * kH) << c.asked;
        EXPECT_EQ(bits, DibBits(&g_lpDib2->bmiHeader));
        EXPECT_FALSE(g_bSplash) << c.asked;
        EXPECT_EQ(GetCurrentObject(g_hdcImage2, OBJ_BITMAP), picture) << "the picture goes back";
    }
}

TEST_F(ImageConvert, TwentyFourBitsKeepEveryPixel) {
    if (g_bPaletteDevice) GTEST_SKIP() << "a palette display cannot hold the picture's colours";
    BYTE* bits = ConvertDcToDib(g_hdcImage2, 24);
    const DWORD stride = DibRowBytes(kW, 24);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // A 24-bit row is 363 bytes padded to 364, so the top row starts at 76 * 364 = 27664.
            // Each pixel is stored blue, green, red, hence the reversed indices below.
            const BYTE* p = bits + (kH - 1 - y) * stride + 3 * x;  // bottom-up rows
            ASSERT_EQ(RGB(p[2], p[1], p[0]), PictureColor(x, y)) << x << "," << y;
        }
}

// The 16 standard colours, as the platform's 4-bit table holds them.
const COLORREF kSixteen[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};
// Row 0 runs through the colours left to right, row 1 right to left, row 2 by a stride of 5.
COLORREF SixteenAt(int x, int y) {
    // 5 and 16 have no common factor, so row 2 also meets each colour once, for example x = 7
    // gives 35 % 16 = 3. Neighbours differ in all three rows, so swapped nibbles would show.
    const int i = y == 0 ? x : y == 1 ? 15 - x : (x * 5) % 16;
    return kSixteen[i];
}

TEST_F(ImageConvert, FourBitsOfASixteenColourPictureKeepEveryPixel) {
    HBITMAP picture = CreateCompatibleBitmap(g_hdcScreen, 16, 3);
    // Painted while no DC holds it, since SetDIBits needs an unselected bitmap.
    imagetest::PaintBitmap(g_hdcScreen, picture, 16, 3, SixteenAt);
    HGDIOBJ old = SelectObject(g_hdcImage2, picture);
    const BYTE* bits = ConvertDcToDib(g_hdcImage2, 4);
    const BITMAPINFOHEADER& h = g_lpDib2->bmiHeader;
    EXPECT_EQ(h.biBitCount, 4);
    EXPECT_EQ(DibColorCount(&h), 16);
    EXPECT_EQ(DibColorTableSize(&h), 64);
    // The pixels follow the 40-byte header and 16 table entries of 4 bytes.
    EXPECT_EQ(bits - reinterpret_cast<const BYTE*>(g_lpDib2), 40 + 64);
    const RGBQUAD* table = g_lpDib2->bmiColors;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 16; ++x) {
            // A row of 16 pixels takes 8 bytes. Pixel (5, 0) lies in the last stored row, at byte
            // 2 * 8 + 2 = 18.
            const BYTE packed = bits[(2 - y) * DibRowBytes(16, 4) + x / 2];
            // The left pixel of each pair is in the high nibble, so x = 5 reads the low one.
            const int index = x % 2 ? packed & 0x0F : packed >> 4;
            const RGBQUAD& q = table[index];
            // Compares colours looked up through the table, not indices, so the order of the table
            // entries does not matter.
            EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), SixteenAt(x, y)) << x << "," << y;
        }
    // The picture must leave the DC before DeleteObject, which fails on a selected bitmap, and the
    // fixture's own bitmap must be back for the teardown.
    SelectObject(g_hdcImage2, old);
    DeleteObject(picture);
}

TEST_F(ImageConvert, RenderDrawsTheConversionIntoTheTarget) {
    if (g_bPaletteDevice) GTEST_SKIP() << "a palette display cannot hold the picture's colours";
    // Clear the target, render at 24 bits: the target shows the picture again.
    PatBlt(g_hdcImage, 0, 0, kW, kH, BLACKNESS);
    BYTE* bits = RenderAtDepth(g_hdcImage2, g_hdcImage, 24);
    EXPECT_EQ(bits, DibBits(&g_lpDib2->bmiHeader));
    ExpectPicture(g_hdcImage, kW, kH, "rendered");
    // Without a target only the conversion happens.
    BITMAPINFO* before = g_lpDib2;
    EXPECT_NE(RenderAtDepth(g_hdcImage2, nullptr, 8), nullptr);
    EXPECT_NE(g_lpDib2, before);
    EXPECT_EQ(g_lpDib2->bmiHeader.biBitCount, 8);
}

TEST_F(ImageConvert, ReplacedConversionsAreFreedUnlessTheCurrentImageUsesThem) {
    const long blocks = DibLiveBlocks();
    ConvertDcToDib(g_hdcImage2, 24);
    ConvertDcToDib(g_hdcImage2, 8);
    // The 8-bit conversion freed the 24-bit one before it, so two calls add one block.
    EXPECT_EQ(LiveConversionBlocks(), 1);
    EXPECT_EQ(DibLiveBlocks(), blocks + 1);
    // A save makes the latest conversion the current image's header: it must survive.
    BITMAPINFO* saved = g_lpDib2;
    BITMAPINFO* captured = g_lpDib;
    // Being named by g_lpDib is what protects a block from the next conversion.
    g_lpDib = saved;
    ConvertDcToDib(g_hdcImage2, 4);
    EXPECT_EQ(LiveConversionBlocks(), 2);
    EXPECT_EQ(saved->bmiHeader.biBitCount, 8) << "still readable";
    // Once nothing names it, the next conversion frees it.
    g_lpDib = captured;
    // Two blocks go here, the 8-bit one that was saved and the 4-bit one, and the new one remains.
    ConvertDcToDib(g_hdcImage2, 24);
    EXPECT_EQ(LiveConversionBlocks(), 1);
    EXPECT_EQ(DibLiveBlocks(), blocks + 1);
    FreeConversionBlocks();
    EXPECT_EQ(g_lpDib2, nullptr);
    EXPECT_EQ(DibLiveBlocks(), blocks);
}

TEST_F(ImageConvert, PaintCaptureRefillsTheBlockAndPaintsIt) {
    if (g_bPaletteDevice) GTEST_SKIP() << "a palette display cannot hold the picture's colours";
    ReleaseDcBitmap(g_hdcImage);
    // With the block zeroed and the DC's picture gone, correct pixels can only come from the
    // capture DC.
    std::memset(DibBits(&g_lpDib->bmiHeader), 0, DibRowBytes(kW, 24) * kH);
    EXPECT_TRUE(PaintCaptureInto(g_hdcImage, g_hDib, 0, 0, kW, kH));
    EXPECT_FALSE(g_bSplash);
    BITMAP bm = {};
    ASSERT_TRUE(GetObjectA(GetCurrentObject(g_hdcImage, OBJ_BITMAP), sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, kW);
    EXPECT_EQ(bm.bmHeight, kH);
    ExpectPicture(g_hdcImage, kW, kH, "painted");
    // The top row is stored last, so pixel (0, 0) is at the start of row kH - 1.
    const BYTE* p = DibBits(&g_lpDib->bmiHeader) + (kH - 1) * DibRowBytes(kW, 24);  // top row
    EXPECT_EQ(RGB(p[2], p[1], p[0]), PictureColor(0, 0));
}

TEST_F(ImageConvert, PaintCaptureIntoATooSmallBlockDoesNotWriteIntoIt) {
    // A block whose growth failed holds only its header: refilling it must not write past it.
    DibHandle small = DibAlloc(40);
    auto* header = static_cast<BITMAPINFOHEADER*>(DibLock(small));
    DibInitHeader(header, kW, kH, 24);
    DibUnlock(small);
    EXPECT_TRUE(PaintCaptureInto(g_hdcImage, small, 0, 0, kW, kH));
    // The call still returns true; g_bSplash is what tells that the block could not be used.
    EXPECT_TRUE(g_bSplash);
    DibFree(small);
}

TEST_F(ImageConvert, ReleaseGivesTheDcATenByTenBitmapAndDeletesTheOldOne) {
    g_hdcImage.Put(CompatibleBitmap(g_hdcScreen, 5, 5));
    const HBITMAP held = g_hdcImage.Bitmap();
    // Counted while the 5 by 5 bitmap is held. Its deletion and the new 10 by 10 bitmap cancel
    // out, so the count must not move.
    const long live = LiveTrackedGdiObjects();
    EXPECT_TRUE(ReleaseDcBitmap(g_hdcImage));
    EXPECT_EQ(GetObjectType(held), 0u) << "deleted";
    BITMAP bm = {};
    ASSERT_TRUE(GetObjectA(GetCurrentObject(g_hdcImage, OBJ_BITMAP), sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_EQ(bm.bmHeight, 10);
    EXPECT_EQ(LiveTrackedGdiObjects(), live);
}

class ImagePrepareSave : public ImageWorld {};

TEST_F(ImagePrepareSave, SixteenBitsBecomeTwentyFour) {
    g_iColorDepth = 16;
    EXPECT_EQ(PrepareSaveDepth(g_hdcCapture, kW, kH), g_hdcCapture);
    EXPECT_EQ(g_iColorDepth, 24);
    EXPECT_EQ(g_iLastDepth, 24);
    // 14 bytes of file header and 40 of info header, with no colour table at 24 bits.
    EXPECT_EQ(DWORD{g_bmfHeader.bfOffBits}, 54u);
    // The size covers header and pixels, 40 + 28028 = 28068; the file size adds the 14-byte file
    // header, 28082.
    EXPECT_EQ(g_dwDibSize, 40u + DibRowBytes(kW, 24) * kH);
    EXPECT_EQ(DWORD{g_bmfHeader.bfSize}, g_dwDibSize + 14);
    // The letters BM read as a little-endian word.
    EXPECT_EQ(WORD{g_bmfHeader.bfType}, 0x4D42);
}

TEST_F(ImagePrepareSave, FileHeaderDescribesTheDepth) {
    struct Case {
        int depth;
        bool gifBusy;
        DWORD offBits;
        DWORD size;
    } cases[] = {
        {24, true, 1078, 1064 + DibRowBytes(kW, 8) * kH},  // a GIF save makes 8-bit images
        {4, true, 1078, 1064 + DibRowBytes(kW, 8) * kH},
        {8, false, 1078, 1064 + DibRowBytes(kW, 8) * kH},
        {4, false, 118, 104 + DibRowBytes(kW, 4) * kH},
        {24, false, 54, 40 + DibRowBytes(kW, 24) * kH},
    };
    for (const Case& c : cases) {
        g_iColorDepth = c.depth;
        g_bGifBusy = c.gifBusy;
        ASSERT_EQ(PrepareSaveDepth(g_hdcCapture, kW, kH), g_hdcCapture);
        EXPECT_EQ(DWORD{g_bmfHeader.bfOffBits}, c.offBits) << c.depth << " " << c.gifBusy;
        EXPECT_EQ(g_dwDibSize, c.size) << c.depth << " " << c.gifBusy;
        EXPECT_EQ(g_iColorDepth, c.depth) << "the busy GIF save does not change the choice";
        EXPECT_EQ(g_iLastDepth, c.depth);
    }
}

TEST_F(ImagePrepareSave, InvalidatesTheScreenOnlyWhenTheDepthChanged) {
    // On a palette display each preparation is expected to invalidate once more, whatever the
    // depths.
    const int paletteInvalidations = g_bPaletteDevice ? 1 : 0;
    struct Case {
        int depth, lastDepth, invalidations;
    } cases[] = {{24, 24, 0}, {8, 8, 0}, {4, 24, 1}, {24, 8, 1}, {16, 24, 0}, {16, 8, 1}};
    for (const Case& c : cases) {
        g_iColorDepth = c.depth;
        // Set by hand because each preparation overwrites it, which would tie a case to the one
        // before.
        g_iLastDepth = c.lastDepth;
        s_invalidations = 0;
        PrepareSaveDepth(g_hdcCapture, kW, kH);
        EXPECT_EQ(s_invalidations, c.invalidations + paletteInvalidations)
            << c.depth << " after " << c.lastDepth;
    }
}

TEST_F(ImagePrepareSave, RedrawsTheSourceFromTheCurrentImageAndSetsTheFlags) {
    if (g_bPaletteDevice) GTEST_SKIP() << "a palette display cannot hold the picture's colours";
    // Wiping the source shows that its pixels are drawn again from g_lpDib, which holds the
    // picture since SetUp.
    PatBlt(g_hdcCapture, 0, 0, kW, kH, WHITENESS);
    g_bFromCaptureCommand = true;
    ASSERT_EQ(g_hPalette, nullptr);
    ASSERT_EQ(PrepareSaveDepth(g_hdcCapture, kW, kH), g_hdcCapture);
    ExpectPicture(g_hdcCapture, kW, kH, "source after preparation");
    EXPECT_FALSE(g_bFromCaptureCommand);
    EXPECT_TRUE(g_bHaveImage);
    EXPECT_NE(g_hPalette, nullptr) << "made from the prepared image when there was none";
    // The palette stays for the rest of the run: a second preparation keeps it.
    HPALETTE first = g_hPalette;
    PrepareSaveDepth(g_hdcCapture, kW, kH);
    EXPECT_EQ(g_hPalette, first);
}

TEST_F(ImagePrepareSave, MakesNoObjectOrBlockThatOutlivesIt) {
    // The counts are taken after this call because the palette it makes stays alive and would
    // otherwise look like a leak.
    PrepareSaveDepth(g_hdcCapture, kW, kH);  // makes g_hPalette once
    const long live = LiveTrackedGdiObjects();
    const long blocks = DibLiveBlocks();
    for (int depth : {4, 8, 16, 24}) {
        g_iColorDepth = depth;
        PrepareSaveDepth(g_hdcCapture, kW, kH);
    }
    EXPECT_EQ(LiveTrackedGdiObjects(), live);
    EXPECT_EQ(DibLiveBlocks(), blocks);
}

}  // namespace
