// Mirror and quarter turn of packed images: pixel placement, padding, headers, colour tables
// and the blocks they refuse.
#include "image/Transform.h"

#include "image/PackedDib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A block of a w x h image at bitCount bits with `colours` table entries (0: the rule's count),
// whose pixel and padding bytes are filled by fill(offset into the bits).
template <class Fill>
DibHandle MakeBlock(int w, int h, int bitCount, Fill fill, DWORD clrUsed = 0) {
    // The header is completed before anything is measured, because the table size is worked out
    // from its bit count and biClrUsed. The block is then laid out as header, table and bits. The
    // caller owns the returned handle and must free it or hand it to a CDibBlock.
    BITMAPINFOHEADER header;
    DibInitHeader(&header, w, h, bitCount);
    header.biClrUsed = clrUsed;
    const DWORD table = DibColorTableSize(&header);
    // The row size includes padding: five pixels at 24 bits are 15 bytes stored as 16.
    const DWORD bits = DibRowBytes(w, static_cast<WORD>(bitCount)) * static_cast<DWORD>(h);
    DibHandle block = DibAlloc(sizeof header + table + bits);
    BYTE* p = static_cast<BYTE*>(DibLock(block));
    std::memcpy(p, &header, sizeof header);
    // The step of 7 gives neighbouring table bytes different values, so a table copied from a
    // shifted position does not match.
    for (DWORD i = 0; i < table; ++i) p[sizeof header + i] = static_cast<BYTE>(i * 7 + 1);
    for (DWORD i = 0; i < bits; ++i) p[sizeof header + table + i] = fill(i);
    DibUnlock(block);
    return block;
}

// Returns a copy of the whole block, table and padding included, so comparisons need no lock and
// outlive the block.
Bytes Contents(DibHandle block) {
    const BYTE* p = static_cast<const BYTE*>(DibLock(block));
    Bytes bytes(p, p + DibBlockSize(block));
    DibUnlock(block);
    return bytes;
}

// The pointer looks into the vector and is valid only as long as that vector lives. A temporary
// passed here lasts to the end of the full expression, which is enough to read one field.
const BITMAPINFOHEADER* HeaderOf(const Bytes& block) { return reinterpret_cast<const BITMAPINFOHEADER*>(block.data()); }

// The p bytes of the pixel at (x, y) counted from the top left.
Bytes PixelAt(const Bytes& block, int x, int yFromTop) {
    const BITMAPINFOHEADER* h = HeaderOf(block);
    // Whole bytes per pixel are assumed, so this helper serves 8, 16, 24 and 32 bits; at 4 bits or
    // 1 bit the division gives 0.
    const int p = h->biBitCount / 8;
    const DWORD row = DibRowBytes(h->biWidth, h->biBitCount);
    const BYTE* bits = DibBits(h);
    // Rows are stored bottom-up: with a height of 3, the top row is stored row 2. The height must
    // be positive.
    const BYTE* at = bits + static_cast<size_t>(h->biHeight - 1 - yFromTop) * row + static_cast<size_t>(x) * p;
    return Bytes(at, at + p);
}

// The value depends only on the offset, so each run builds the same picture and a failure can be
// repeated.
uint8_t Noise(DWORD i) { return static_cast<uint8_t>((i * 2654435761u) >> 13); }

TEST(TransformMirror, TwoPixelsChangePlacesAndPaddingStays) {
    // One row: A = 1 2 3, B = 4 5 6, then padding 0xAB 0xCD.
    const uint8_t row[] = {1, 2, 3, 4, 5, 6, 0xAB, 0xCD};
    CDibBlock in(MakeBlock(2, 1, 24, [&](DWORD i) { return row[i]; }));
    CDibBlock out = MirrorDib(in.Get());
    ASSERT_TRUE(out);
    const Bytes a = Contents(in.Get()), b = Contents(out.Get());
    // The sizes are compared first because the ranges read below rely on them.
    ASSERT_EQ(b.size(), a.size());
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 40, b.begin())) << "header changed";
    EXPECT_EQ(Bytes(b.begin() + 40, b.end()), (Bytes{4, 5, 6, 1, 2, 3, 0xAB, 0xCD}));
}

TEST(TransformMirror, RowsKeepTheirOrderAndTwiceIsTheInput) {
    for (int bitCount : {24, 8}) {
        // With these widths the padding comes to one, two or three bytes at both depths; at 24
        // bits, width 3 fills 9 of 12 bytes.
        for (int w : {1, 2, 3, 5, 7}) {
            for (int h : {1, 3}) {
                SCOPED_TRACE(testing::Message() << bitCount << " bits, " << w << " x " << h);
                CDibBlock in(MakeBlock(w, h, bitCount, Noise));
                CDibBlock once = MirrorDib(in.Get());
                ASSERT_TRUE(once);
                const Bytes a = Contents(in.Get()), b = Contents(once.Get());
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) ASSERT_EQ(PixelAt(b, x, y), PixelAt(a, w - 1 - x, y)) << x << "," << y;
                CDibBlock twice = MirrorDib(once.Get());
                ASSERT_TRUE(twice);
                // The comparison covers the padding, which Noise filled as well, so mirroring has
                // to copy those bytes unchanged instead of clearing them.
                EXPECT_TRUE(Contents(twice.Get()) == a) << "mirroring twice changed some byte";
            }
        }
    }
}

TEST(TransformRotate, TwoByOneBecomesOneByTwoWithATopAndZeroPadding) {
    const uint8_t row[] = {1, 2, 3, 4, 5, 6, 0xAB, 0xCD};  // A, B, padding
    CDibBlock in(MakeBlock(2, 1, 24, [&](DWORD i) { return row[i]; }));
    CDibBlock out = RotateDib90(in.Get());
    ASSERT_TRUE(out);
    const Bytes b = Contents(out.Get());
    // One 24-bit pixel takes 3 bytes padded to 4, and two such rows make 8.
    ASSERT_EQ(b.size(), 40u + 8u);
    EXPECT_EQ(HeaderOf(b)->biWidth, 1);
    EXPECT_EQ(HeaderOf(b)->biHeight, 2);
    EXPECT_EQ(HeaderOf(b)->biBitCount, 24);
    // Stored bottom-up: row 0 is B, row 1 is A, each with one zero byte.
    EXPECT_EQ(Bytes(b.begin() + 40, b.end()), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
}

TEST(TransformRotate, TurnsClockwiseForEveryShape) {
    for (int bitCount : {24, 8, 16, 32}) {
        // No size is square, so an exchange of width and height cannot go unnoticed.
        for (const auto& size : {std::pair<int, int>{3, 2}, {5, 7}, {1, 4}, {6, 1}, {33, 70}}) {
            const int w = size.first, h = size.second;
            SCOPED_TRACE(testing::Message() << bitCount << " bits, " << w << " x " << h);
            CDibBlock in(MakeBlock(w, h, bitCount, Noise));
            CDibBlock out = RotateDib90(in.Get());
            ASSERT_TRUE(out);
            const Bytes a = Contents(in.Get()), b = Contents(out.Get());
            const BITMAPINFOHEADER* hb = HeaderOf(b);
            ASSERT_EQ(hb->biWidth, h);
            ASSERT_EQ(hb->biHeight, w);
            const DWORD outRow = DibRowBytes(h, static_cast<WORD>(bitCount));
            // The output has w rows, each as wide as the input was high.
            ASSERT_EQ(b.size(), 40u + DibColorTableSize(hb) + outRow * w);
            // Output column x comes from input row h - 1 - x. For a 3 x 2 input, the output's top
            // left is the input's bottom left and its top right is the input's top left, which is
            // a clockwise turn.
            for (int y = 0; y < w; ++y)
                for (int x = 0; x < h; ++x) ASSERT_EQ(PixelAt(b, x, y), PixelAt(a, y, h - 1 - x)) << x << "," << y;
            // Padding of every output row is zero.
            const BYTE* bits = DibBits(hb);
            // Padding starts after h pixels: for the 3 x 2 input at 24 bits that is byte 6 of an
            // 8-byte row. The input's padding was noise, so zeros here must have been written by
            // the turn.
            for (int r = 0; r < w; ++r)
                for (DWORD i = static_cast<DWORD>(h) * bitCount / 8; i < outRow; ++i) ASSERT_EQ(bits[r * outRow + i], 0) << "row " << r;
        }
    }
}

TEST(TransformRotate, FourTurnsGiveTheInputBack) {
    for (int bitCount : {24, 8}) {
        SCOPED_TRACE(testing::Message() << bitCount << " bits");
        const int w = 7, h = 3;
        const DWORD row = DibRowBytes(w, static_cast<WORD>(bitCount));
        // At 24 bits 21 of a row's 24 bytes hold pixels, at 8 bits 7 of 8; i % row is the position
        // within the row.
        const DWORD pixelBytes = static_cast<DWORD>(w) * bitCount / 8;
        // Zero padding, as the turns themselves leave it.
        CDibBlock in(MakeBlock(w, h, bitCount, [&](DWORD i) { return i % row < pixelBytes ? Noise(i) : uint8_t{0}; }));
        {
            // The two resolutions differ so that their exchange shows after one turn; four turns
            // put them back.
            BITMAPINFOHEADER* header = static_cast<BITMAPINFOHEADER*>(DibLock(in.Get()));
            header->biXPelsPerMeter = 3780;  // the turns exchange the two resolutions
            header->biYPelsPerMeter = 2835;
            DibUnlock(in.Get());
        }
        CDibBlock turned = RotateDib90(in.Get());
        ASSERT_TRUE(turned);
        EXPECT_EQ(HeaderOf(Contents(turned.Get()))->biXPelsPerMeter, 2835);
        // The turned image is 3 wide and 7 high, so biSizeImage is 12 * 7 = 84 at 24 bits and 4 *
        // 7 = 28 at 8 bits.
        EXPECT_EQ(HeaderOf(Contents(turned.Get()))->biSizeImage, DibRowBytes(h, static_cast<WORD>(bitCount)) * w);
        for (int i = 0; i < 3; ++i) {
            // The new block is made from the old one before the assignment replaces what turned
            // holds.
            turned = RotateDib90(turned.Get());
            ASSERT_TRUE(turned);
        }
        // Headers are compared too, so the fourth turn has to restore every field of the input's
        // header, biSizeImage included.
        EXPECT_TRUE(Contents(turned.Get()) == Contents(in.Get()));
    }
}

TEST(TransformRotate, WideSingleRowBecomesATallColumn) {
    CDibBlock in(MakeBlock(1000, 1, 24, Noise));
    CDibBlock out = RotateDib90(in.Get());
    ASSERT_TRUE(out);
    const Bytes b = Contents(out.Get());
    EXPECT_EQ(HeaderOf(b)->biWidth, 1);
    EXPECT_EQ(HeaderOf(b)->biHeight, 1000);
    // Each of the 1000 output rows holds one 3-byte pixel padded to 4.
    EXPECT_EQ(b.size(), 40u + 4000u);
    const Bytes a = Contents(in.Get());
    EXPECT_EQ(PixelAt(b, 0, 0), PixelAt(a, 0, 0));      // the left end goes to the top
    EXPECT_EQ(PixelAt(b, 0, 999), PixelAt(a, 999, 0));  // the right end to the bottom
}

TEST(TransformBoth, ColourTablesComeAlong) {
    struct Case {
        int bitCount;
        DWORD clrUsed;
        size_t tableBytes;
    };
    // Entries are 4 bytes each: biClrUsed 0 at 8 bits means all 256, so 1024 bytes, and 17 entries
    // take 68. A 24-bit image may carry a table as well, and its pixels then start 12 bytes later.
    const Case cases[] = {{8, 0, 1024}, {8, 17, 68}, {24, 3, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits, biClrUsed " << c.clrUsed);
        CDibBlock in(MakeBlock(5, 3, c.bitCount, Noise, c.clrUsed));
        const Bytes a = Contents(in.Get());
        CDibBlock results[] = {MirrorDib(in.Get()), RotateDib90(in.Get())};
        for (const CDibBlock& out : results) {
            ASSERT_TRUE(out);
            const Bytes b = Contents(out.Get());
            // The comparison starts after the 40-byte header, which a turn is allowed to change.
            EXPECT_TRUE(std::equal(a.begin() + 40, a.begin() + 40 + c.tableBytes, b.begin() + 40));
            // The pixels are found after the table: the top-left pixel of the input is the
            // top-right of the mirror and the top-right of the turned picture.
            const int outWidth = HeaderOf(b)->biWidth;
            EXPECT_EQ(PixelAt(b, outWidth - 1, 0), PixelAt(a, 0, 0));
        }
    }
}

TEST(TransformBoth, BlocksThatAreNotSoundGiveNothingAndLeakNothing) {
    // The count is taken before the first block is built and serves as the baseline, so blocks
    // alive from elsewhere do not matter.
    const long live = DibLiveBlocks();
    // The header is changed after the block has been allocated for a sound 4 x 3 image of 76
    // bytes, so header and block disagree. A height of 4, for example, would need 88 bytes.
    auto modified = [](void (*change)(BITMAPINFOHEADER*)) {
        DibHandle block = MakeBlock(4, 3, 24, Noise);
        change(static_cast<BITMAPINFOHEADER*>(DibLock(block)));
        DibUnlock(block);
        return block;
    };
    struct Case {
        const char* name;
        DibHandle block;
    };
    const Case cases[] = {
        {"null", nullptr},
        {"4 bits", MakeBlock(4, 3, 4, Noise)},
        {"1 bit", MakeBlock(9, 3, 1, Noise)},
        {"compressed", modified([](BITMAPINFOHEADER* h) { h->biCompression = 1; })},
        {"zero width", modified([](BITMAPINFOHEADER* h) { h->biWidth = 0; })},
        {"top-down", modified([](BITMAPINFOHEADER* h) { h->biHeight = -3; })},
        {"rows beyond the block", modified([](BITMAPINFOHEADER* h) { h->biHeight = 4; })},
        {"table beyond the block", modified([](BITMAPINFOHEADER* h) { h->biClrUsed = 200; })},
        {"short header", modified([](BITMAPINFOHEADER* h) { h->biSize = 12; })},
        {"huge width", modified([](BITMAPINFOHEADER* h) { h->biWidth = 0x7FFFFFFF; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A result that was wrongly produced would be a temporary released at the end of the
        // statement, so the live count below concerns blocks lost inside the transforms.
        EXPECT_FALSE(MirrorDib(c.block));
        EXPECT_FALSE(RotateDib90(c.block));
        // The cases hold bare handles that nothing else releases, so each one is freed here, after
        // both transforms have seen it. The first handle is null.
        DibFree(c.block);
    }
    EXPECT_EQ(DibLiveBlocks(), live);
}

}  // namespace
