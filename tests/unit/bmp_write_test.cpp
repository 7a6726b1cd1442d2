// Writing the current image as a BMP file: exact bytes, sizes by depth, and what an
// independent decoder and our own reader make of the result.
#include "image/BmpFile.h"
#include "image/Dib.h"
#include "image/Globals.h"
#include "image/PackedDib.h"
#include "tests/unit/dib_fixtures.h"
#include "tests/support/FileBytes.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using dibtest::MessageLog;

using testfiles::ReadBytes;

// Gives each test its own temporary folder and looks after the globals the writer works from. A
// test first makes a block current with SetCurrentImage, then calls SetCurrentFileHeader with that
// block's header and total size, and only then WriteBmpFile, which relies on both.
class BmpWrite : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char folder[] = "/tmp/bmpwriteXXXXXX";
        m_folder = mkdtemp(folder);
        m_path = m_folder + "/out.bmp";
    }
    // The globals outlive the fixture, so they are reset here; the test without a current image
    // relies on finding none. The file goes before its folder because rmdir removes only empty
    // folders.
    void TearDown() override {
        SetCurrentImage(nullptr);
        g_dwDibSize = 0;
        g_bmfHeader = {};
        std::remove(m_path.c_str());
        rmdir(m_folder.c_str());
    }
    // Makes block the current image, as a capture would (the old block is freed).
    void SetCurrentImage(DibHandle block) {
        // Frees the block that was current until now, so a block handed over here belongs to the
        // globals and a test must not free it as well.
        DibFree(g_hDib);
        g_hDib = block;
        g_lpDib = static_cast<BITMAPINFO*>(DibLock(block));
    }
    // A w x h image at depth bits whose pixel (x, y), y from the top, has palette index or
    // colour given by pixel().
    DibHandle MakeImage(LONG w, LONG h, WORD bits, const std::vector<RGBQUAD>& table,
                        uint32_t (*pixel)(int x, int y)) {
        BITMAPINFOHEADER info;
        DibInitHeader(&info, w, h, bits);
        // Has to be set before the size is taken: the colour count decides how long the table is,
        // and with it both the allocation and the place DibBits returns. Without a table it stays
        // 0, which at 8 bits and below means a full table.
        if (!table.empty()) info.biClrUsed = static_cast<DWORD>(table.size());
        const DWORD total = DibTotalSize(&info);
        DibHandle block = DibAlloc(total);
        auto* header = static_cast<BITMAPINFOHEADER*>(DibLock(block));
        *header = info;
        // The colour table follows the 40-byte header directly, four bytes an entry.
        if (!table.empty()) std::memcpy(reinterpret_cast<BYTE*>(header) + 40, table.data(), table.size() * 4);
        BYTE* bits0 = DibBits(header);
        const DWORD stride = DibRowBytes(w, bits);
        for (int y = 0; y < h; ++y) {
            // Row 0 of the picture is the last one in memory: at a height of 5, y = 0 goes to
            // stored row 4 and y = 4 to stored row 0.
            BYTE* row = bits0 + static_cast<size_t>(h - 1 - y) * stride;  // bottom-up
            for (int x = 0; x < w; ++x) {
                const uint32_t v = pixel(x, y);
                switch (bits) {
                // The colour comes as 0xRRGGBB and is stored blue first: 0x123456 becomes the
                // bytes 56 34 12.
                case 24: row[3 * x] = v & 0xFF; row[3 * x + 1] = (v >> 8) & 0xFF; row[3 * x + 2] = v >> 16; break;
                case 8: row[x] = static_cast<BYTE>(v); break;
                // Two pixels share a byte, the left one in the high half. Pixels are added with OR
                // here and at 1 bit, so the block must start out zeroed.
                case 4: row[x / 2] |= static_cast<BYTE>(x % 2 ? v : v << 4); break;
                // The leftmost pixel is the highest bit: x = 0 shifts by 7, x = 7 by 0, and x = 8
                // starts the next byte.
                case 1: row[x / 8] |= static_cast<BYTE>(v << (7 - x % 8)); break;
                }
            }
        }
        DibUnlock(block);
        return block;
    }

    std::string m_folder, m_path;
    // The file object handed to WriteBmpFile, which must leave it closed.
    ExclusiveFile m_file;
};

TEST_F(BmpWrite, WritesFileHeaderThenTheBlockByteForByte) {
    // 2 x 1 at 24 bits: blue then red, padded to 8 bytes.
    DibHandle block = DibAlloc(48);
    auto* h = static_cast<BITMAPINFOHEADER*>(DibLock(block));
    DibInitHeader(h, 2, 1, 24);
    BYTE* bits = DibBits(h);
    // The last two bytes are row padding. They are deliberately not zero, to show that the writer
    // copies the block as it stands and doesn't clean or rebuild the rows.
    const BYTE pixels[8] = {0xFF, 0, 0, 0, 0, 0xFF, 0xA1, 0xA2};
    std::memcpy(bits, pixels, 8);
    SetCurrentImage(block);
    SetCurrentFileHeader(h, 48);
    MessageLog log;
    ASSERT_EQ(WriteBmpFile(m_file, m_path), BmpWriteResult::Written);
    EXPECT_FALSE(m_file.IsOpen());
    EXPECT_TRUE(log.Texts().empty());
    // The file size is 14 + 48 = 62 and the pixels start at 14 + 40 = 54. The 8 that opens the
    // third row is the image size, one row of 6 bytes padded to 8.
    const std::vector<BYTE> expected = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                       // file header
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,         // info header
        8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xFF, 0, 0, 0, 0, 0xFF, 0xA1, 0xA2,                                   // the row
    };
    EXPECT_EQ(ReadBytes(m_path), expected);
}

TEST_F(BmpWrite, AnExistingFileIsReplaced) {
    {
        std::ofstream old(m_path, std::ios::binary);
        // Far longer than the new file's 58 bytes, so an old tail left in place would show in the
        // size.
        old << std::string(500, 'x');
    }
    SetCurrentImage(MakeImage(1, 1, 24, {}, [](int, int) -> uint32_t { return 0x123456; }));
    SetCurrentFileHeader(&g_lpDib->bmiHeader, DibTotalSize(&g_lpDib->bmiHeader));
    ASSERT_EQ(WriteBmpFile(m_file, m_path), BmpWriteResult::Written);
    const std::vector<BYTE> bytes = ReadBytes(m_path);
    // One 24-bit pixel takes 3 bytes, padded to 4, after the 40-byte header.
    ASSERT_EQ(bytes.size(), 14u + 44u);
    EXPECT_EQ(bytes[54], 0x56);
    EXPECT_EQ(bytes[56], 0x12);
}

TEST_F(BmpWrite, FileSizesAndOffsetsByDepth) {
    struct Case {
        WORD bits;
        int colors;
        size_t fileSize;
        // The offset is 54 plus the table, the size adds 100 padded rows. At 8 bits that is 54 +
        // 1024 + 100 * 100 = 11078; at 4 bits a row of 50 bytes grows to 52, giving 54 + 64 + 5200
        // = 5318; at 1 bit 13 bytes grow to 16, giving 54 + 8 + 1600 = 1662.
        DWORD offBits;
    } cases[] = {{24, 0, 30054, 54}, {8, 256, 11078, 1078}, {4, 16, 5318, 118}, {1, 2, 1662, 62}};
    for (const Case& c : cases) {
        std::vector<RGBQUAD> table(c.colors, RGBQUAD{1, 2, 3, 0});
        SetCurrentImage(MakeImage(100, 100, c.bits, {}, [](int x, int y) -> uint32_t {
            return static_cast<uint32_t>((x + y) & 1);
        }));
        // The program's blocks keep biClrUsed 0; the table is there by the bit count rule.
        if (!table.empty()) std::memcpy(reinterpret_cast<BYTE*>(g_lpDib) + 40, table.data(), table.size() * 4);
        SetCurrentFileHeader(&g_lpDib->bmiHeader, DibTotalSize(&g_lpDib->bmiHeader));
        ASSERT_EQ(WriteBmpFile(m_file, m_path), BmpWriteResult::Written);
        const std::vector<BYTE> bytes = ReadBytes(m_path);
        EXPECT_EQ(bytes.size(), c.fileSize) << c.bits;
        ASSERT_GE(bytes.size(), 14u);
        DWORD offBits, fileSize;
        // The offset field sits at byte 10 and the size field at byte 2, neither on a four-byte
        // boundary, so they are copied out instead of read through a pointer.
        std::memcpy(&offBits, &bytes[10], 4);
        std::memcpy(&fileSize, &bytes[2], 4);
        EXPECT_EQ(offBits, c.offBits) << c.bits;
        EXPECT_EQ(fileSize, c.fileSize) << c.bits;
    }
}

// The file header is prepared for a 4 x 4 picture although no block is current. The writer reports
// NoImage, yet the 14 bytes are already in the file, just as they were prepared.
TEST_F(BmpWrite, WithoutACurrentImageOnlyTheHeaderIsWritten) {
    BITMAPINFOHEADER info;
    DibInitHeader(&info, 4, 4, 24);
    SetCurrentFileHeader(&info, DibTotalSize(&info));
    ASSERT_EQ(g_lpDib, nullptr);
    MessageLog log;
    EXPECT_EQ(WriteBmpFile(m_file, m_path), BmpWriteResult::NoImage);
    EXPECT_TRUE(log.Texts().empty()) << "the Save command tells the user";
    const std::vector<BYTE> bytes = ReadBytes(m_path);
    ASSERT_EQ(bytes.size(), 14u);
    EXPECT_EQ(std::memcmp(bytes.data(), &g_bmfHeader, 14), 0);
}

TEST_F(BmpWrite, ATargetThatCannotBeCreatedIsReported) {
    SetCurrentImage(MakeImage(1, 1, 24, {}, [](int, int) -> uint32_t { return 0; }));
    SetCurrentFileHeader(&g_lpDib->bmiHeader, DibTotalSize(&g_lpDib->bmiHeader));
    MessageLog log;
    // The parent folder doesn't exist, so creating the file fails whatever rights the test runs
    // with.
    const std::string path = m_folder + "/no-such-folder/out.bmp";
    EXPECT_EQ(WriteBmpFile(m_file, path), BmpWriteResult::CreateFailed);
    EXPECT_TRUE(log.Texts().empty()) << "the Save command tells the user";
    EXPECT_EQ(SaveCreateFailedText(path), "Unable to create " + path + ".");
}

TEST_F(BmpWrite, ASizeLargerThanTheBlockIsPaddedNotReadPastTheBlock) {
    // A conversion block that could not grow is smaller than the size the header describes.
    DibHandle block = DibAlloc(40 + 4);
    auto* h = static_cast<BITMAPINFOHEADER*>(DibLock(block));
    // Two rows of 6 bytes, each padded to 8, make 16 bytes of pixels, while the block has room for
    // 4.
    DibInitHeader(h, 2, 2, 24);
    std::memset(DibBits(h), 0x77, 4);
    SetCurrentImage(block);
    SetCurrentFileHeader(h, DibTotalSize(h));  // 40 + 16
    ASSERT_EQ(WriteBmpFile(m_file, m_path), BmpWriteResult::Written);
    const std::vector<BYTE> bytes = ReadBytes(m_path);
    ASSERT_EQ(bytes.size(), 14u + 56u);
    EXPECT_EQ(bytes[54 + 3], 0x77);
    // The block's 44 bytes end at file offset 57; the 12 bytes from 58 to 69 must be zeros, not
    // whatever lies behind the block in memory.
    for (size_t i = 54 + 4; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << i;
}

// The Save command's picture is the current image, prepared with its file header; GetDIBits may
// lower its biClrUsed afterwards while its bits stay after the full table. A picture of its own
// (a command line's) is written with the file header its own header gives.
TEST_F(BmpWrite, TheFormatsWriterKeepsTheCurrentImagesPreparedFileHeader) {
    SetCurrentImage(MakeImage(3, 2, 8, {}, [](int x, int) -> uint32_t { return static_cast<uint32_t>(x); }));
    SetCurrentFileHeader(&g_lpDib->bmiHeader, DibTotalSize(&g_lpDib->bmiHeader));
    // The count is still 0 here, so the offset allows for all 256 table entries: 1078.
    ASSERT_EQ(DWORD{g_bmfHeader.bfOffBits}, 14u + 40u + 1024u);
    ASSERT_EQ(WriteBmpFile(m_file, m_path), BmpWriteResult::Written);
    const std::vector<BYTE> before = ReadBytes(m_path);
    g_lpDib->bmiHeader.biClrUsed = 3;  // as GetDIBits may leave it

    MessageLog log;
    ASSERT_TRUE(WriteBmpPicture(g_lpDib, g_dwDibSize, m_path).Written());
    const std::vector<BYTE> current = ReadBytes(m_path);
    ASSERT_EQ(current.size(), before.size());
    // Worked out afresh from the lowered count, the offset would be 14 + 40 + 12 = 66, and a
    // reader would take table entries for pixels. The prepared header still says 1078.
    EXPECT_EQ(std::memcmp(current.data(), &g_bmfHeader, 14), 0) << "offset " << (current[10] | current[11] << 8);
    // Compares the pixels only, from 1078 to the end; the info header before them now differs in
    // its colour count.
    EXPECT_EQ(std::memcmp(current.data() + 54 + 1024, before.data() + 54 + 1024, current.size() - 54 - 1024), 0);

    // Another picture: its own header (3 colours) places its bits.
    DibHandle own = MakeImage(3, 2, 8, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}},
                              [](int x, int) -> uint32_t { return static_cast<uint32_t>(x); });
    auto* ownHeader = static_cast<BITMAPINFO*>(DibLock(own));
    ASSERT_TRUE(WriteBmpPicture(ownHeader, DibTotalSize(&ownHeader->bmiHeader), m_path).Written());
    const std::vector<BYTE> other = ReadBytes(m_path);
    ASSERT_GE(other.size(), 14u);
    // The low two bytes of the offset field, lowest first, are enough for a value of 66.
    EXPECT_EQ(other[10] | other[11] << 8, 14 + 40 + 12);
    EXPECT_TRUE(log.Texts().empty()) << "the writer tells nothing";
    // This block never became the current image, so TearDown won't free it.
    DibFree(own);
}

// The 6 x 5 "F": red on blue, odd width, so that flips, swaps and padding errors show.
bool InF(int x, int y) { return x == 1 || (y == 0 && x < 5) || (y == 2 && x < 4); }

// The picture goes through each depth twice: stb_image decodes the file to check the colours and
// the row order, then CDib loads it to check that nothing in the block changed. Six pixels leave
// padding in every row: 18 bytes become 20 at 24 bits, 6 become 8 at 8 bits, 3 become 4 at 4 bits
// and 1 becomes 4 at 1 bit.
TEST_F(BmpWrite, AnIndependentDecoderSeesThePictureAtEveryDepth) {
    // Table entries are stored blue, green, red, so the first one is blue and index 1, used for
    // the letter, is red.
    const std::vector<RGBQUAD> table = {{0xFF, 0, 0, 0}, {0, 0, 0xFF, 0}};  // blue, red
    struct Case {
        WORD bits;
        std::vector<RGBQUAD> table;
    } cases[] = {{24, {}}, {8, table}, {4, table}, {1, table}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        if (c.bits == 24)
            SetCurrentImage(MakeImage(6, 5, 24, {}, [](int x, int y) -> uint32_t {
                return InF(x, y) ? 0xFF0000u : 0x0000FFu;
            }));
        else
            SetCurrentImage(MakeImage(6, 5, c.bits, c.table, [](int x, int y) -> uint32_t {
                return InF(x, y) ? 1u : 0u;
            }));
        SetCurrentFileHeader(&g_lpDib->bmiHeader, DibTotalSize(&g_lpDib->bmiHeader));
        ASSERT_EQ(WriteBmpFile(m_file, m_path), BmpWriteResult::Written);
        const std::vector<BYTE> bytes = ReadBytes(m_path);
        ASSERT_EQ(bytes.size(), 14u + g_dwDibSize);

        int w = 0, h = 0, n = 0;
        // The final 3 asks for RGB whatever the file holds, so the same checks serve the palette
        // depths too.
        stbi_uc* rgb = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 3);
        ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
        ASSERT_EQ(w, 6);
        ASSERT_EQ(h, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                // The decoder returns rows from the top without padding, so pixel (2, 1) starts at
                // byte 3 * (1 * 6 + 2) = 24.
                const stbi_uc* p = rgb + 3 * (y * 6 + x);
                const bool red = InF(x, y);
                EXPECT_EQ(p[0], red ? 255 : 0) << x << "," << y;
                EXPECT_EQ(p[1], 0) << x << "," << y;
                EXPECT_EQ(p[2], red ? 0 : 255) << x << "," << y;
            }
        stbi_image_free(rgb);

        // Our own reader gives back the block byte for byte.
        CDib dib;
        DibHandle loaded = dib.LoadPacked(m_path);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(DibBlockSize(loaded), g_dwDibSize);
        // Covers header, table, pixels and padding at once, so even a changed colour count would
        // show.
        EXPECT_EQ(std::memcmp(DibLock(loaded), g_lpDib, g_dwDibSize), 0);
        DibFree(loaded);
    }
}

}  // namespace
