// The palette builders and the replacement of the image palette.
#include "tests/win/image_fixture.h"

#include <gtest/gtest.h>

namespace {

using imagetest::ImageWorld;

// Checks how palettes are built and who owns them. CreateDibPalette256 turns the colour table of a
// packed image into a 256-entry palette and keeps it in g_hPalette, deleting the one before, so
// the tests never free its result. KeepImagePaletteIn leaves that palette selected only in the DCs
// from which a replacement removes it. CreateSystemPaletteCopy instead hands its palette to the
// caller, who must delete it.
class ImagePalette : public ImageWorld {};

// A 4-bit packed image whose table entry i is (i, 2i, 255 - i).
DibHandle FourBitImage() {
    // The block is 40 bytes of header, 64 of table and 2 rows of 4 bytes, 112 in all. The pixels
    // stay unset because the palette depends on the table alone. The caller owns the returned
    // block.
    BITMAPINFOHEADER header;
    DibInitHeader(&header, 3, 2, 4);
    DibHandle block = DibAlloc(DibTotalSize(&header));
    auto* info = static_cast<BITMAPINFO*>(DibLock(block));
    info->bmiHeader = header;
    // RGBQUAD runs blue, green, red, so entry 3 is red 4, green 6, blue 252. The three channels
    // follow different formulas, so a swap of any two would show.
    for (int i = 0; i < 16; ++i)
        info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(255 - i), static_cast<BYTE>(2 * i),
                                     static_cast<BYTE>(i + 1), 0};
    DibUnlock(block);
    return block;
}

TEST_F(ImagePalette, DibPaletteTakesTheTableAndLeavesTheRestBlack) {
    CDibBlock image(FourBitImage());
    HPALETTE palette = CreateDibPalette256(image.Get());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(g_hPalette, palette);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(entries[i].peRed, i + 1) << i;
        EXPECT_EQ(entries[i].peGreen, 2 * i) << i;
        EXPECT_EQ(entries[i].peBlue, 255 - i) << i;
        EXPECT_EQ(entries[i].peFlags, 0) << i;
    }
    // The image has 16 colours, so the other 240 entries must be zero and not leftover memory.
    for (int i = 16; i < 256; ++i) {
        EXPECT_EQ(entries[i].peRed | entries[i].peGreen | entries[i].peBlue, 0) << i;
    }
}

TEST_F(ImagePalette, ANewDibPaletteReplacesAndDeletesTheOldOne) {
    CDibBlock image(FourBitImage());
    HPALETTE first = CreateDibPalette256(image.Get());
    SelectPalette(g_hdcImage, first, TRUE);  // in use by an image DC
    // Taken with the first palette alive: making the second and deleting the first must leave the
    // same count.
    const long live = LiveTrackedGdiObjects();
    HPALETTE second = CreateDibPalette256(image.Get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g_hPalette, second);
    EXPECT_EQ(GetObjectType(first), 0u) << "the replaced palette is deleted";
    EXPECT_NE(GetCurrentObject(g_hdcImage, OBJ_PAL), first);
    EXPECT_EQ(LiveTrackedGdiObjects(), live);
}

// The image palette stays selected only where the replacement takes it out again.
TEST_F(ImagePalette, ImagePaletteIsKeptOnlyInTheDcsThatItsReplacementSweeps) {
    CDibBlock image(FourBitImage());
    HPALETTE first = CreateDibPalette256(image.Get());
    ASSERT_NE(first, nullptr);
    CDcOwner other = CDcOwner::CompatibleWith(g_hdcScreen);
    // A palette left in this DC would stay selected when the replacement deletes it, so the
    // request is refused with GDI_ERROR.
    EXPECT_EQ(KeepImagePaletteIn(other, FALSE), GDI_ERROR);
    EXPECT_NE(GetCurrentObject(other, OBJ_PAL), first) << "a DC that is not swept never keeps it";
    const HDC swept[] = {g_hdcScreen, g_hdcImage, g_hdcImage2, g_hdcCapture};
    for (HDC dc : swept) {
        EXPECT_NE(KeepImagePaletteIn(dc, TRUE), GDI_ERROR);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), first);
    }
    // Replacing the palette while all four DCs hold it makes the sweep take it out of each one.
    ASSERT_NE(CreateDibPalette256(image.Get()), nullptr);
    EXPECT_EQ(GetObjectType(first), 0u) << "the replaced palette is deleted";
    for (HDC dc : swept) EXPECT_NE(GetCurrentObject(dc, OBJ_PAL), first);
}

TEST_F(ImagePalette, DibPaletteOfABlockWithoutATableIsBlack) {
    BITMAPINFOHEADER header;
    DibInitHeader(&header, 2, 2, 24);
    // The header says 24 bits, which has no colour table, so there are no entries to copy.
    CDibBlock image(DibAlloc(40));  // a header alone: nothing past it is read
    *static_cast<BITMAPINFOHEADER*>(DibLock(image.Get())) = header;
    DibUnlock(image.Get());
    HPALETTE palette = CreateDibPalette256(image.Get());
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
    for (const PALETTEENTRY& e : entries) EXPECT_EQ(e.peRed | e.peGreen | e.peBlue, 0);
}

TEST_F(ImagePalette, SystemPaletteCopyHasTheDisplaysEntryCount) {
    const bool paletteDevice = g_bPaletteDevice;
    // Forces the palette-device path on whatever display runs the test; the real value is put back
    // at the end.
    g_bPaletteDevice = true;
    const long live = LiveTrackedGdiObjects();
    {
        CPaletteOwner copy(CreateSystemPaletteCopy());
        ASSERT_TRUE(copy);
        // With a null buffer GetPaletteEntries returns the number of entries in the palette.
        EXPECT_EQ(GetPaletteEntries(copy.Get(), 0, 0, nullptr), 256u);
        EXPECT_EQ(LiveTrackedGdiObjects(), live + 1) << "the display DC is gone, the palette is ours";
    }
    EXPECT_EQ(LiveTrackedGdiObjects(), live);
    g_bPaletteDevice = false;
    const int sysPalSize = g_nSysPalSize;
    // With the flag off the entry count follows g_nSysPalSize, so 20 gives 20 entries and 0 below
    // gives no palette.
    g_nSysPalSize = 20;
    {
        CPaletteOwner copy(CreateSystemPaletteCopy());
        ASSERT_TRUE(copy);
        EXPECT_EQ(GetPaletteEntries(copy.Get(), 0, 0, nullptr), 20u);
    }
    g_nSysPalSize = 0;
    EXPECT_EQ(CreateSystemPaletteCopy(), nullptr) << "a display without a palette has none to copy";
    g_nSysPalSize = sysPalSize;
    g_bPaletteDevice = paletteDevice;
    EXPECT_EQ(LiveTrackedGdiObjects(), live);
}

}  // namespace
