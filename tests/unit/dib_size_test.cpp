// Size rules of packed images and the current image's file header.
#include "image/Globals.h"
#include "image/PackedDib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

BITMAPINFOHEADER Header(LONG width, LONG height, WORD bits, DWORD clrUsed = 0, DWORD size = 40) {
    BITMAPINFOHEADER h = {};
    h.biSize = size;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biClrUsed = clrUsed;
    return h;
}

TEST(DibSizeRules, ColorCountByClrUsedThenBitCount) {
    struct Case {
        WORD bits;
        DWORD clrUsed;
        WORD colors;
    } cases[] = {
        {1, 0, 2},        {4, 0, 16},       {8, 0, 256},     {16, 0, 0},
        {24, 0, 0},       {32, 0, 0},       {2, 0, 0},       {0, 0, 0},
        {24, 3, 3},       {8, 17, 17},      {4, 256, 256},   {8, 65536, 256},  // low 16 bits 0
        {24, 65536, 0},   {8, 0x10005, 5},  {1, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER h = Header(1, 1, c.bits, c.clrUsed);
        EXPECT_EQ(DibColorCount(&h), c.colors) << c.bits << " bits, biClrUsed " << c.clrUsed;
        EXPECT_EQ(DibColorTableSize(&h), static_cast<WORD>(c.colors * 4))
            << c.bits << " bits, biClrUsed " << c.clrUsed;
    }
}

TEST(DibSizeRules, RowBytesArePaddedToFourBytes) {
    struct Case {
        LONG width;
        WORD bits;
        DWORD rowBytes;
    } cases[] = {
        {1, 8, 4}, {5, 24, 16}, {3, 4, 4}, {9, 4, 8}, {1, 1, 4}, {33, 1, 8}, {32, 1, 4},
        {2, 16, 4}, {3, 16, 8}, {4, 24, 12}, {640, 24, 1920}, {0, 24, 0}, {7, 32, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DibRowBytes(c.width, c.bits), c.rowBytes) << c.width << " x " << c.bits;
}

TEST(DibSizeRules, RowBytesWrapAsThe32BitRuleButTheCheckedFormDoesNot) {
    // 0x0AAAAAAB * 24 bits overflows 32 bits although the row's bytes fit: the plain rule
    // wraps, the checked one gives the true length.
    const LONG wide = 0x0AAAAAAB;
    EXPECT_EQ(DibRowBytes(wide, 24), 4u);
    DWORD row = 0;
    ASSERT_TRUE(DibRowBytesChecked(wide, 24, &row));
    EXPECT_EQ(row, 0x20000004u);
    EXPECT_FALSE(DibRowBytesChecked(0x7FFFFFFF, 32, &row));  // 8 GiB: no 32-bit length
    EXPECT_FALSE(DibRowBytesChecked(-1, 8, &row));
    ASSERT_TRUE(DibRowBytesChecked(5, 24, &row));
    EXPECT_EQ(row, 16u);
}

TEST(DibSizeRules, CheckedSizesRefuseOverflowAndNegativeDimensions) {
    DWORD size = 0;
    BITMAPINFOHEADER square = Header(65536, 65536, 24);  // 196608 * 65536 does not fit
    EXPECT_FALSE(DibImageSizeChecked(&square, &size));
    EXPECT_FALSE(DibTotalSizeChecked(&square, &size));
    EXPECT_EQ(DibTotalSize(&square), 0u);
    BITMAPINFOHEADER negative = Header(4, -4, 8);
    EXPECT_FALSE(DibImageSizeChecked(&negative, &size));
    // Fits the image but not the header on top of it.
    BITMAPINFOHEADER edge = Header(1, 1, 8, 0, 0xFFFFFFF0u);
    EXPECT_FALSE(DibTotalSizeChecked(&edge, &size));
}

TEST(DibSizeRules, BitsFollowHeaderAndTable) {
    struct Case {
        WORD bits;
        DWORD clrUsed;
        DWORD size;
        size_t offset;
    } cases[] = {
        {24, 0, 40, 40},          // no colour table
        {24, 3, 40, 52},          // 12-byte table
        {8, 0, 40, 1064},         {4, 0, 40, 104},  {1, 0, 40, 48},
        {8, 0, 0x10028, 1064},    // only the low 16 bits of biSize count
        {4, 2, 108, 116},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> block(2048);
        BITMAPINFOHEADER h = Header(2, 2, c.bits, c.clrUsed, c.size);
        std::memcpy(block.data(), &h, sizeof h);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        EXPECT_EQ(DibBits(header) - block.data(), static_cast<ptrdiff_t>(c.offset))
            << c.bits << " bits, biClrUsed " << c.clrUsed << ", biSize " << c.size;
        const BITMAPINFOHEADER* constHeader = header;
        EXPECT_EQ(DibBits(constHeader), DibBits(header));
    }
}

TEST(DibSizeRules, TotalSizesOfAScreenImage) {
    BITMAPINFOHEADER full = Header(640, 480, 24);
    EXPECT_EQ(DibTotalSize(&full), 921640u);
    BITMAPINFOHEADER indexed = Header(640, 480, 8);
    EXPECT_EQ(DibTotalSize(&indexed), 308264u);
    BITMAPINFOHEADER odd = Header(5, 3, 24, 3);
    EXPECT_EQ(DibTotalSize(&odd), 40u + 12u + 16u * 3u);
}

TEST(DibSizeRules, InitHeaderFillsTheFieldsAProgramBlockHas) {
    BITMAPINFOHEADER h;
    std::memset(&h, 0xCC, sizeof h);
    DibInitHeader(&h, 5, 3, 4);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 5);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 4);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, 12u);
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    EXPECT_EQ(h.biYPelsPerMeter, 0);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biClrImportant, 0u);
}

TEST(CurrentFileHeader, DescribesTheImageAfterIt) {
    struct Case {
        LONG width, height;
        WORD bits;
        DWORD size, bfSize, offBits;
    } cases[] = {
        {640, 480, 24, 921640, 921654, 54},
        {640, 480, 8, 308264, 308278, 1078},
        {100, 100, 4, 5304, 5318, 118},
        {3, 2, 1, 40 + 8 + 8, 70, 62},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER h = Header(c.width, c.height, c.bits);
        std::memset(&g_bmfHeader, 0xAB, sizeof g_bmfHeader);
        SetCurrentFileHeader(&h, DibTotalSize(&h));
        const BITMAPFILEHEADER fh = g_bmfHeader;  // packed: read its fields by value
        EXPECT_EQ(g_dwDibSize, c.size) << c.bits;
        EXPECT_EQ(WORD{fh.bfType}, 0x4D42);
        EXPECT_EQ(DWORD{fh.bfSize}, c.bfSize) << c.bits;
        EXPECT_EQ(WORD{fh.bfReserved1}, 0);
        EXPECT_EQ(WORD{fh.bfReserved2}, 0);
        EXPECT_EQ(DWORD{fh.bfOffBits}, c.offBits) << c.bits;
    }
    // The offset follows the header's own size and table, whatever total it is given.
    BITMAPINFOHEADER withTable = Header(1, 1, 24, 3);
    SetCurrentFileHeader(&withTable, 7);
    EXPECT_EQ(g_dwDibSize, 7u);
    EXPECT_EQ(DWORD{g_bmfHeader.bfSize}, 21u);
    EXPECT_EQ(DWORD{g_bmfHeader.bfOffBits}, 66u);
    g_dwDibSize = 0;
    g_bmfHeader = {};
}

TEST(DibBlock, ZeroedGrowsWithZerosAndIsCounted) {
    const long before = DibLiveBlocks();
    {
        CDibBlock block(DibAlloc(10));
        ASSERT_TRUE(block);
        EXPECT_EQ(DibLiveBlocks(), before + 1);
        EXPECT_EQ(DibBlockSize(block.Get()), 10u);
        BYTE* bytes = static_cast<BYTE*>(DibLock(block.Get()));
        for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], 0);
        std::memset(bytes, 0x5A, 10);
        EXPECT_EQ(DibBlockSizeAt(bytes), 10u);
        DibUnlock(block.Get());
        DibHandle grown = DibReAlloc(block.Get(), 4000);
        ASSERT_NE(grown, nullptr);
        block.Release();
        block.Reset(grown);
        bytes = static_cast<BYTE*>(DibLock(block.Get()));
        EXPECT_EQ(bytes[9], 0x5A);
        for (int i = 10; i < 4000; ++i) ASSERT_EQ(bytes[i], 0) << i;
        EXPECT_EQ(DibBlockSizeAt(bytes), 4000u);
        EXPECT_EQ(DibBlockSizeAt(bytes + 1), 0u);
        DibUnlock(block.Get());
        EXPECT_EQ(DibLiveBlocks(), before + 1);
    }
    EXPECT_EQ(DibLiveBlocks(), before);
    EXPECT_EQ(DibAlloc(0), nullptr);
    EXPECT_EQ(DibLock(nullptr), nullptr);
    DibFree(nullptr);
}

}  // namespace

// What the drawing call reads from a block (its header, masks, the table as it counts it, the
// rows or the compressed bytes) must lie inside the block, and the table it reads must end
// where the size rules put the bits.
TEST(DibSizeRules, DrawingReadsStayInsideTheBlock) {
    struct Case {
        const char* name;
        WORD bits;
        DWORD compression, clrUsed, sizeImage;
        LONG width, height;
        DWORD blockSize;
        bool holds;
    } cases[] = {
        {"rgb24", 24, 0, 0, 0, 3, 2, 40 + 24, true},
        {"rgb24OneByteShort", 24, 0, 0, 0, 3, 2, 40 + 23, false},
        {"indexed8", 8, 0, 0, 0, 4, 2, 40 + 1024 + 8, true},
        {"indexed8ShortTable", 8, 0, 0, 0, 4, 2, 40 + 1020 + 8, false},
        // 300 entries by the size rules, 256 read by the drawing call: inside.
        {"clrUsed300", 8, 0, 300, 0, 4, 2, 40 + 1200 + 8, true},
        // 16384 entries: the 16-bit table size wraps to 0, the drawing call still reads 256.
        {"clrUsed16384", 8, 0, 0x4000, 0, 4, 2, 40 + 8 + 1024, false},
        // Masks after the header that the block does not hold.
        {"bitfieldsFewPixels", 16, 3, 0, 0, 1, 1, 40 + 4, false},
        // Room enough, but the size rules put the pixels where the drawing call reads masks.
        {"bitfieldsMasksOverPixels", 16, 3, 0, 0, 4, 2, 40 + 16, false},
        {"rle8", 8, 1, 0, 6, 4, 4, 40 + 1024 + 6, true},
        {"rle8StreamOutside", 8, 1, 0, 7, 4, 4, 40 + 1024 + 6, false},
        {"topDown", 24, 0, 0, 0, 3, -2, 40 + 24, true},
        {"topDownShort", 24, 0, 0, 0, 3, -2, 40 + 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BITMAPINFOHEADER h = {};
        h.biSize = 40;
        h.biWidth = c.width;
        h.biHeight = c.height;
        h.biPlanes = 1;
        h.biBitCount = c.bits;
        h.biCompression = c.compression;
        h.biClrUsed = c.clrUsed;
        h.biSizeImage = c.sizeImage;
        EXPECT_EQ(DibHoldsWhatDrawingReads(&h, c.blockSize), c.holds);
    }
}
