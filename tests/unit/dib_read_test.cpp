// Reading BMP files: the layouts the program accepts, and files whose headers would make a
// careless reader step outside its blocks or allocate without bound.
#include "image/Dib.h"
#include "tests/unit/dib_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using dibtest::BmpLayout;
using dibtest::MakeBmp;
using dibtest::MessageLog;

// Compared whole against the recorded message texts, so a change to the wording in the reader
// breaks these tests even when the refusal itself still works.
const char kNotValidBitmap[] = "This is not a valid BITMAP file";

// A file in a private temporary folder, removed at the end.
class TempFile {
public:
    explicit TempFile(const std::vector<BYTE>& bytes) {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char folder[] = "/tmp/dibreadXXXXXX";
        m_folder = mkdtemp(folder);
        m_path = m_folder + "/image.bmp";
        FILE* f = std::fopen(m_path.c_str(), "wb");
        // An empty vector may hand out a null data pointer, so the write is skipped. The file is
        // still created with zero bytes, which the size 0 case of ShortFilesGiveTheirMessages
        // depends on.
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~TempFile() {
        // rmdir removes an empty folder only, so the file has to go first.
        std::remove(m_path.c_str());
        rmdir(m_folder.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_folder, m_path;
};

// Copies taken from a block before it is freed, so a test can go on comparing them afterwards.
// info repeats the first 40 bytes of block in typed form.
struct Loaded {
    BITMAPINFOHEADER info;
    std::vector<BYTE> block;
};

// Loads bytes through LoadPacked (memory) and returns the block's bytes, freeing it.
bool LoadFromMemory(const std::vector<BYTE>& bytes, Loaded* out) {
    CDib dib;
    CDibMemorySource source(bytes.data(), bytes.size());
    DibHandle h = dib.LoadPacked(source);
    // On a refused load out is left untouched. The header pointer must be null as well, since no
    // block stands behind it.
    if (!h) {
        EXPECT_EQ(dib.m_lpBI, nullptr);
        return false;
    }
    const BYTE* p = static_cast<const BYTE*>(DibLock(h));
    // After a successful load m_lpBI points into the very block that was returned, so it dangles
    // once that block is freed below. This is why the helper hands back copies and keeps dib
    // local.
    EXPECT_EQ(static_cast<const void*>(dib.m_lpBI), static_cast<const void*>(p));
    out->block.assign(p, p + DibBlockSize(h));
    std::memcpy(&out->info, p, sizeof out->info);
    // A handle from LoadPacked is released here and not by dib; the callers' DibLiveBlocks
    // comparisons would show a block that was forgotten.
    DibFree(h);
    return true;
}

// Pixel bytes of the file made by layout, as the reader should place them: file bytes from
// `from`, as many as the image needs, zero past the end of the file.
std::vector<BYTE> ExpectedPixels(const std::vector<BYTE>& file, size_t from, size_t count) {
    // Starting from zeros makes the short file case fall out by itself. For shortFile, 4 x 4 at 24
    // bits needs 12 x 4 = 48 bytes and the file holds 20 after offset 54, so 20 are copied and 28
    // stay zero.
    std::vector<BYTE> pixels(count, 0);
    for (size_t i = 0; i < count && from + i < file.size(); ++i) pixels[i] = file[from + i];
    return pixels;
}

struct GoodCase {
    const char* name;
    BmpLayout layout;
    size_t pixelsFrom;   // file offset of the first pixel byte the reader takes
    WORD tableBytes;     // colour table bytes in the block
};

// Has no state of its own; it exists to carry the GoodCase parameter into the test body.
class DibReadGood : public testing::TestWithParam<GoodCase> {};

// Splits the loaded block into a 40-byte header, the colour table and the pixels, and checks each
// against the file bytes it should have come from. The expected sizes are worked out here from the
// layout and not asked of the reader.
TEST_P(DibReadGood, LoadsHeaderTableAndPixels) {
    const GoodCase& c = GetParam();
    const std::vector<BYTE> file = MakeBmp(c.layout);
    const long blocksBefore = DibLiveBlocks();
    MessageLog log;
    Loaded loaded;
    ASSERT_TRUE(LoadFromMemory(file, &loaded));
    EXPECT_TRUE(log.Texts().empty());

    EXPECT_EQ(loaded.info.biWidth, c.layout.width);
    EXPECT_EQ(loaded.info.biHeight, c.layout.height);
    EXPECT_EQ(loaded.info.biBitCount, c.layout.bits);
    // A zero biSizeImage must stay zero in the block; filling it in is the job of GetInfoHeader,
    // which works on a copy.
    EXPECT_EQ(loaded.info.biSizeImage, c.layout.sizeImage) << "the block keeps the file's header";
    const size_t rows = dibtest::RowBytesOf(c.layout.width, c.layout.bits) * c.layout.height;
    // The block has room for the larger of the stated size and the computed rows. With 24 bytes of
    // rows, a stated 30 gives 30 and a stated 10 still gives 24, so code that walks whole rows
    // stays inside the block.
    const size_t pixelCount = c.layout.sizeImage ? std::max<size_t>(c.layout.sizeImage, rows) : rows;
    ASSERT_EQ(loaded.block.size(), 40u + c.tableBytes + pixelCount);

    // The table follows the 14-byte file header and the 40-byte info header, or just the info
    // header when the file starts with that.
    const size_t tableFrom = c.layout.fileHeader ? 54 : 40;
    for (WORD i = 0; i < c.tableBytes; ++i)
        ASSERT_EQ(loaded.block[40 + i], file[tableFrom + i]) << "table byte " << i;
    // How much is read is a separate question from how much is allocated: a stated size wins even
    // when it is smaller than the rows. For rle8 that is 6 bytes read into a 16-byte pixel area,
    // and the resize below supplies the 10 zeros.
    const size_t readCount = c.layout.sizeImage ? c.layout.sizeImage : rows;
    std::vector<BYTE> expected = ExpectedPixels(file, c.pixelsFrom, readCount);
    expected.resize(pixelCount, 0);
    const std::vector<BYTE> pixels(loaded.block.begin() + 40 + c.tableBytes, loaded.block.end());
    EXPECT_EQ(pixels, expected);
    // LoadFromMemory has already freed the block, so any difference is a block the load itself
    // left behind.
    EXPECT_EQ(DibLiveBlocks(), blocksBefore);
}

// Leaves the other fields at their defaults: a file header, no compression, no gap, and table and
// pixel sizes derived from these three values.
BmpLayout Layout(LONG w, LONG h, WORD bits) {
    BmpLayout s;
    s.width = w;
    s.height = h;
    s.bits = bits;
    return s;
}

// These helpers take the layout by value and return the changed copy, so they can be nested around
// Layout without affecting another case.
BmpLayout WithoutFileHeader(BmpLayout s) { s.fileHeader = false; return s; }
BmpLayout WithGap(BmpLayout s, DWORD gap) { s.gap = gap; return s; }
BmpLayout WithSizeImage(BmpLayout s, DWORD size) { s.sizeImage = size; return s; }
BmpLayout WithClrUsed(BmpLayout s, DWORD used) { s.clrUsed = used; return s; }
BmpLayout Truncated(BmpLayout s, size_t size) { s.truncateTo = size; return s; }
// Sets the stated size and the bytes really written to the same number, because the length of
// compressed data does not follow from width and height.
BmpLayout Compressed(BmpLayout s, DWORD compression, DWORD size) {
    s.compression = compression;
    s.sizeImage = size;
    s.pixelBytes = size;
    return s;
}

// pixelsFrom is 54, or 40 without a file header, plus the table at four bytes an entry, so 256
// entries give 54 + 1024. clrUsed24 shows that a 24-bit file can carry a table too: 3 entries, 12
// bytes. In gap24 the first 8 pixel bytes expected are the 0xEE filler, followed by 16 of the 24
// real ones. The lambda turns each name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DibReadGood,
    testing::Values(
        GoodCase{"bits24", Layout(3, 2, 24), 54, 0},
        GoodCase{"bits16", Layout(3, 2, 16), 54, 0},
        GoodCase{"bits8", Layout(5, 3, 8), 54 + 1024, 1024},
        GoodCase{"bits4", Layout(3, 2, 4), 54 + 64, 64},
        GoodCase{"bits1", Layout(9, 2, 1), 54 + 8, 8},
        GoodCase{"bits32", Layout(2, 3, 32), 54, 0},
        GoodCase{"noFileHeader24", WithoutFileHeader(Layout(3, 2, 24)), 40, 0},
        GoodCase{"noFileHeader8", WithoutFileHeader(Layout(2, 2, 8)), 40 + 1024, 1024},
        // An indexed file is read from bfOffBits, past a gap after its table...
        GoodCase{"gap8", WithGap(Layout(3, 2, 8), 20), 54 + 1024 + 20, 1024},
        // ...but a file without a table is read right after the info header, gap included.
        GoodCase{"gap24", WithGap(Layout(3, 2, 24), 8), 54, 0},
        GoodCase{"sizeImageGiven", WithSizeImage(Layout(3, 2, 24), 24), 54, 0},
        // A larger biSizeImage is read in full; a smaller one leaves the rest of the rows zero.
        GoodCase{"sizeImageLarger", WithSizeImage(Layout(3, 2, 24), 30), 54, 0},
        GoodCase{"sizeImageSmaller", WithSizeImage(Layout(3, 2, 24), 10), 54, 0},
        GoodCase{"clrUsed24", WithClrUsed(Layout(3, 2, 24), 3), 54 + 12, 12},
        GoodCase{"clrUsed8", WithClrUsed(Layout(3, 2, 8), 5), 54 + 20, 20},
        GoodCase{"shortFile", Truncated(Layout(4, 4, 24), 54 + 20), 54, 0},
        GoodCase{"shortFile8", Truncated(Layout(4, 4, 8), 54 + 1024 + 5), 54 + 1024, 1024},
        GoodCase{"rle8", Compressed(Layout(4, 4, 8), 1, 6), 54 + 1024, 1024}),
    [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::vector<BYTE> file;
};

// Takes a plain function pointer, so the lambdas passed in cannot capture anything.
BmpLayout Set(BmpLayout s, void (*change)(BmpLayout&)) {
    change(s);
    return s;
}

// pixelBytes is pinned to 24 wherever a bad width, height or bit count would otherwise drive the
// amount of pixel data MakeBmp writes. Some values are picked for 32-bit wrap: 0x40000000 pixels
// at 32 bits make a row of 2^32 bytes, and 65536 x 65536 at 24 bits makes 3 x 2^32, both 0 when
// truncated. headerSize 0x10028 has 40 in its low 16 bits, so it catches a size compared after
// narrowing. MakeBmp writes 40 header bytes whatever headerSize says.
std::vector<BadCase> BadCases() {
    return {
        {"negativeWidth", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.width = -3; s.pixelBytes = 24; }))},
        {"zeroWidth", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.width = 0; s.pixelBytes = 24; }))},
        {"zeroHeight", MakeBmp(Set(Layout(3, 2, 8), [](BmpLayout& s) { s.height = 0; s.pixelBytes = 24; }))},
        {"hugeWidth", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.width = 0x7FFFFFFF; s.pixelBytes = 24; }))},
        {"rowOverflowsTo0", MakeBmp(Set(Layout(3, 2, 32), [](BmpLayout& s) { s.width = 0x40000000; s.pixelBytes = 24; }))},
        {"productOverflows", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.width = 65536; s.height = 65536; s.pixelBytes = 24; }))},
        {"bitCount0", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.bits = 0; s.pixelBytes = 24; }))},
        {"bitCount7", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.bits = 7; s.pixelBytes = 24; }))},
        {"bitCount33", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.bits = 33; s.pixelBytes = 24; }))},
        {"bitCountMax", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.bits = 0xFFFF; s.pixelBytes = 24; }))},
        {"colorsBeyondFile", MakeBmp(Set(Layout(3, 2, 8), [](BmpLayout& s) { s.clrUsed = 0xFFFF; s.tableEntries = 4; }))},
        // The reader would count no table, the size rules 256 entries.
        {"clrUsedAbove16Bits", MakeBmp(Set(Layout(3, 2, 8), [](BmpLayout& s) { s.clrUsed = 0x01000000; s.tableEntries = 256; }))},
        // 16384 entries and more: the 16-bit table size would wrap, and the drawing call would
        // read a table the block does not keep.
        {"clrUsed16384", MakeBmp(Set(Layout(3, 2, 8), [](BmpLayout& s) { s.clrUsed = 0x4000; s.tableEntries = 256; }))},
        {"clrUsed16384At1Bit", MakeBmp(Set(Layout(3, 2, 1), [](BmpLayout& s) { s.clrUsed = 0x4000; s.tableEntries = 2; }))},
        {"clrUsed65536", MakeBmp(Set(Layout(3, 2, 8), [](BmpLayout& s) { s.clrUsed = 0x10000; s.tableEntries = 256; }))},
        {"sizeImageHuge", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.sizeImage = 0xFFFFFFF0u; }))},
        {"coreHeader", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.headerSize = 12; }))},
        {"headerSize0", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.headerSize = 0; }))},
        {"headerSize15", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.headerSize = 15; }))},
        {"headerSizeHuge", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.headerSize = 0xFFFFFFF0u; }))},
        {"headerSize64K", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.headerSize = 0x10028; }))},
        {"infoHeaderCut", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.truncateTo = 14 + 39; }))},
        {"noFileHeaderCut", MakeBmp(Set(Layout(3, 2, 24), [](BmpLayout& s) { s.fileHeader = false; s.truncateTo = 39; }))},
    };
}

// Runs each file through both entry points, because they differ in what they report: LoadPacked
// fails silently, while ReadAndValidate shows one message and keeps no handle.
TEST(DibReadBad, EveryMalformedHeaderIsRefusedWithTheMessageAndNoLeak) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        const long blocksBefore = DibLiveBlocks();
        {
            // Each pass needs a log of its own. The entries are static and shared, and the
            // constructor clears them, so messages from one pass cannot count for the next.
            MessageLog log;
            Loaded loaded;
            EXPECT_FALSE(LoadFromMemory(c.file, &loaded));
            EXPECT_TRUE(log.Texts().empty()) << "LoadPacked reports nothing";
        }
        {
            MessageLog log;
            CDib dib;
            const std::vector<BYTE>& bytes = c.file;
            // ReadAndValidate takes a factory and not an open source, since it may open the input
            // again for the full image after the header check.
            BOOL ok = dib.ReadAndValidate(
                [&bytes]() -> std::unique_ptr<CDibSource> {
                    return std::make_unique<CDibMemorySource>(bytes.data(), bytes.size());
                },
                "memory");
            EXPECT_FALSE(ok);
            EXPECT_EQ(log.Texts(), std::vector<std::string>{kNotValidBitmap});
            // Has to be an ASSERT: the next line indexes the first entry.
            ASSERT_EQ(dibtest::MessageLog::Entries().size(), 1u);
            EXPECT_EQ(dibtest::MessageLog::Entries()[0].owner, MessageOwner::App);
            EXPECT_EQ(dib.m_hDIB, nullptr);
            EXPECT_EQ(dib.m_hDIBFull, nullptr);
        }
        // Compared after both scopes have closed, so blocks that the CDib objects release in their
        // destructors are already gone.
        EXPECT_EQ(DibLiveBlocks(), blocksBefore);
    }
}

// A file that ends early, or whose pixels are said to lie past its end, still loads: its block
// has the full size and what the file does not hold reads as zero.
TEST(DibReadLenient, WhatTheFileDoesNotHoldReadsAsZero) {
    // Describes the expected block in terms of file offsets, so the loop below can rebuild it from
    // the file bytes without asking the reader anything.
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        // The block expected: the file's bytes from `from` placed at block offset 40 + table...
        size_t from;
        // ...for rows of rowBytes stored top-down (false: as they come).
        bool topDown;
        size_t rowBytes;
        LONG rows;
        size_t tableBytes;
    };
    // bfOffBits sits at byte 10, after the 2-byte type, the 4-byte size and two reserved words.
    // Patching the finished bytes moves the stated pixel position without moving the pixels.
    auto setOffBits = [](std::vector<BYTE> f, DWORD off) {
        std::memcpy(&f[10], &off, 4);
        return f;
    };
    // Rows are 1920 bytes, so the whole file is 54 + 1920 x 480 = 921654 bytes. Cut to three
    // tenths it keeps 276496, which is 143 full rows and 1882 bytes of the next, so the cut also
    // falls inside a row.
    const size_t wide = dibtest::RowBytesOf(640, 24);
    const size_t wholeLength = 54 + wide * 480;
    // The top-down cases state pixelBytes themselves because MakeBmp writes no pixels for a
    // negative height. endsInTable keeps 100 table bytes, that is 25 of 256 entries. 0x80000000
    // does not fit a signed 32-bit offset, so it would turn negative if narrowed to one.
    const Case cases[] = {
        // Cut to 30 %: the top 70 % of the picture is zero.
        {"cutTo30Percent", MakeBmp(Truncated(Layout(640, 480, 24), wholeLength * 3 / 10)), 54, false, wide, 480, 0},
        // Top-down and cut: the bottom rows are the missing ones.
        {"topDownCut", MakeBmp(Set(Truncated(Layout(640, 480, 24), wholeLength * 3 / 10 + 7),
                                   [](BmpLayout& s) { s.height = -480; s.pixelBytes = 640 * 3 * 480; })),
         54, true, wide, 480, 0},
        // Ends inside its colour table: the rest of the table and every pixel are zero.
        {"endsInTable", MakeBmp(Truncated(Layout(4, 4, 8), 54 + 100)), 54 + 1024, false, 4, 4, 1024},
        // Pixels past the end of the file.
        {"offBitsPastEnd", setOffBits(MakeBmp(Layout(4, 4, 8)), 100000), 100000, false, 4, 4, 1024},
        {"offBitsAt2GiB", setOffBits(MakeBmp(Layout(4, 4, 8)), 0x80000000u), 0x80000000u, false, 4, 4, 1024},
        {"topDownOffBitsPastEnd", setOffBits(MakeBmp(Set(Layout(4, 4, 8), [](BmpLayout& s) { s.height = -4; s.pixelBytes = 16; })), 100000),
         100000, true, 4, 4, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long blocksBefore = DibLiveBlocks();
        MessageLog log;
        {
            CDib dib;
            const std::vector<BYTE>& bytes = c.file;
            EXPECT_TRUE(dib.ReadAndValidate(
                [&bytes]() -> std::unique_ptr<CDibSource> {
                    return std::make_unique<CDibMemorySource>(bytes.data(), bytes.size());
                },
                "memory"));
        }
        // Being cut short is not worth a message. This is checked after ReadAndValidate because
        // that is the entry point which reports.
        EXPECT_TRUE(log.Texts().empty());
        Loaded loaded;
        ASSERT_TRUE(LoadFromMemory(c.file, &loaded));
        // A file height of -480 must come out as 480, with the rows reordered to match.
        EXPECT_EQ(loaded.info.biHeight, c.rows) << "bottom-up in the block";
        ASSERT_EQ(loaded.block.size(), 40 + c.tableBytes + c.rowBytes * c.rows);
        const size_t tableFrom = 54;
        for (size_t i = 0; i < c.tableBytes; ++i) {
            // The table is expected at byte 54 even when bfOffBits points elsewhere; bytes past
            // the end of the file count as zero.
            const BYTE want = tableFrom + i < c.file.size() ? c.file[tableFrom + i] : 0;
            ASSERT_EQ(loaded.block[40 + i], want) << "table byte " << i;
        }
        std::vector<BYTE> expected(c.rowBytes * c.rows, 0);
        for (LONG r = 0; r < c.rows; ++r) {
            // A top-down file starts with the picture's top row, which belongs last in a bottom-up
            // block. With 4 rows of 4 bytes, file row 0 goes to offset 12 and file row 3 to offset
            // 0.
            const size_t to = (c.topDown ? c.rows - 1 - r : r) * c.rowBytes;
            for (size_t i = 0; i < c.rowBytes; ++i) {
                const size_t at = c.from + r * c.rowBytes + i;
                // With an offset past the end this is false for every byte, so the expected pixels
                // stay all zero although the file does contain pixel bytes.
                if (at < c.file.size()) expected[to + i] = c.file[at];
            }
        }
        // This form of std::equal does not check the second range's length; the size assertion
        // above guarantees that it is long enough.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), loaded.block.begin() + 40 + c.tableBytes));
        EXPECT_EQ(DibLiveBlocks(), blocksBefore);
    }
}

TEST(DibReadFile, ValidatesAndLoadsFromAFile) {
    const std::vector<BYTE> bytes = MakeBmp(Layout(5, 3, 8));
    TempFile file(bytes);
    MessageLog log;
    const long blocksBefore = DibLiveBlocks();
    {
        CDib dib;
        ASSERT_TRUE(dib.ReadAndValidate(file.Path()));
        EXPECT_TRUE(log.Texts().empty());
        ASSERT_NE(dib.m_hDIB, nullptr);
        ASSERT_NE(dib.m_hDIBFull, nullptr);
        // m_hDIB holds the header and table without pixels, while m_hDIBFull adds the pixels: 5
        // pixels at 8 bits pad to 8 bytes, times 3 rows is 24.
        EXPECT_EQ(DibBlockSize(dib.m_hDIB), 40u + 1024u);
        EXPECT_EQ(DibBlockSize(dib.m_hDIBFull), 40u + 1024u + 24u);
        // The file is not held open: the load that the Open command runs next succeeds.
        DibHandle h = dib.LoadPacked(file.Path());
        ASSERT_NE(h, nullptr);
        const BYTE* p = static_cast<const BYTE*>(DibLock(h));
        EXPECT_EQ(static_cast<const void*>(dib.m_lpBI), static_cast<const void*>(p));
        // The block equals the file minus its 14-byte file header. That holds here because the
        // layout has no gap, is bottom-up and states no image size.
        EXPECT_EQ(std::vector<BYTE>(p, p + 40 + 1024 + 24),
                  std::vector<BYTE>(bytes.begin() + 14, bytes.end()));
        // Frees the handle from LoadPacked alone; the two made by ReadAndValidate stay with dib
        // until its scope ends.
        DibFree(h);
    }
    EXPECT_EQ(DibLiveBlocks(), blocksBefore) << "the object frees what ReadAndValidate made";
}

TEST(DibReadFile, PixelsSoughtPastTheEndOfAFileReadAsZero) {
    // The file is 54 + 1024 + 16 = 1094 bytes, so all three offsets lie past its end. The last two
    // also exceed the signed 32-bit range, which tests the seek on a real file and not just on a
    // memory source.
    for (DWORD offBits : {100000u, 0x80000000u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(offBits);
        std::vector<BYTE> bytes = MakeBmp(Layout(4, 4, 8));
        std::memcpy(&bytes[10], &offBits, 4);
        TempFile file(bytes);
        CDib dib;
        ASSERT_TRUE(dib.ReadAndValidate(file.Path()));
        DibHandle h = dib.LoadPacked(file.Path());
        ASSERT_NE(h, nullptr);
        const BYTE* p = static_cast<const BYTE*>(DibLock(h));
        ASSERT_EQ(DibBlockSize(h), 40u + 1024u + 16u);
        // The table must survive intact: a bad pixel offset affects the pixels and nothing before
        // them.
        EXPECT_EQ(std::vector<BYTE>(p + 40, p + 40 + 1024), std::vector<BYTE>(bytes.begin() + 54, bytes.begin() + 54 + 1024));
        EXPECT_EQ(std::vector<BYTE>(p + 40 + 1024, p + 40 + 1024 + 16), std::vector<BYTE>(16, 0));
        DibFree(h);
    }
}

TEST(DibReadFile, MissingFileShowsItsPath) {
    MessageLog log;
    CDib dib;
    const std::string path = "/nonexistent-folder-for-dib-tests/x.bmp";
    EXPECT_FALSE(dib.ReadAndValidate(path));
    // The message is the bare path, with no text about an invalid bitmap, so a file that cannot be
    // opened is told apart from one that is malformed.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{path});
    EXPECT_EQ(dib.LoadPacked(path), nullptr);
    EXPECT_EQ(dib.m_lpBI, nullptr);
}

// The boundary is the 14-byte file header. With 0 or 13 bytes it cannot be read, and two messages
// appear in this order. With 34 bytes it can, but only 20 of the 40 info header bytes follow, and
// a single message remains.
TEST(DibReadFile, ShortFilesGiveTheirMessages) {
    struct Case {
        size_t size;
        std::vector<std::string> texts;
    } cases[] = {
        {0, {"Not A Valid DIB File!", kNotValidBitmap}},
        {13, {"Not A Valid DIB File!", kNotValidBitmap}},
        {14 + 20, {kNotValidBitmap}},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = MakeBmp(Layout(3, 2, 24));
        bytes.resize(c.size);
        TempFile file(bytes);
        MessageLog log;
        CDib dib;
        EXPECT_FALSE(dib.ReadAndValidate(file.Path())) << c.size;
        EXPECT_EQ(log.Texts(), c.texts) << c.size;
    }
}

TEST(DibReadFile, CompressedFileWhoseFullReadFailsIsRefusedSilently) {
    // The header read succeeds, the second read finds the file gone: only a compressed
    // image depends on that second read.
    for (DWORD compression : {0u, 1u}) {
        // Both rounds use the same 16 pixel bytes, which is exactly 4 rows of 4, so the
        // compression field is the only difference between the files.
        const std::vector<BYTE> bytes = MakeBmp(Compressed(Layout(4, 4, 8), compression, 16));
        int opens = 0;
        MessageLog log;
        CDib dib;
        BOOL ok = dib.ReadAndValidate(
            [&]() -> std::unique_ptr<CDibSource> {
                // The counter is tested before it is raised: the first open sees 0 and gets a
                // source, and later ones get null. The lambda needs its written return type, as
                // nullptr and the unique_ptr could not be deduced to one type.
                if (opens++ > 0) return nullptr;
                return std::make_unique<CDibMemorySource>(bytes.data(), bytes.size());
            },
            "memory");
        EXPECT_EQ(ok, compression == 0 ? TRUE : FALSE) << compression;
        EXPECT_TRUE(log.Texts().empty());
        // Null in both rounds, so a TRUE result from ReadAndValidate does not promise a full
        // image; callers have to check this handle.
        EXPECT_EQ(dib.m_hDIBFull, nullptr);
    }
}

// GetInfoHeader fills in zero fields and keeps those already set. For 3 x 2 at 24 bits a row of 9
// bytes pads to 12, giving a size of 24; at 4 bits a row pads to 4, giving 8 and 16 colours. The
// given 99 and 7 come back unchanged.
TEST(DibInfoHeader, FillsZeroSizeAndColorsWithoutChangingTheBlock) {
    struct Case {
        LONG w, h;
        WORD bits;
        DWORD sizeImage, clrUsed, size;
        DWORD wantSizeImage, wantClrUsed;
    } cases[] = {
        {3, 2, 24, 0, 0, 40, 24, 0},
        {3, 2, 8, 0, 0, 40, 8, 256},
        {3, 2, 4, 0, 0, 40, 8, 16},
        {9, 2, 1, 99, 7, 40, 99, 7},
        {3, 2, 24, 0, 0, 12, 0, 0},  // a core header is copied as it stands
    };
    for (const Case& c : cases) {
        CDibBlock block(DibAlloc(64));
        auto* header = static_cast<BITMAPINFOHEADER*>(DibLock(block.Get()));
        header->biSize = c.size;
        header->biWidth = c.w;
        header->biHeight = c.h;
        header->biBitCount = c.bits;
        header->biSizeImage = c.sizeImage;
        header->biClrUsed = c.clrUsed;
        BITMAPINFOHEADER before = *header;
        DibUnlock(block.Get());
        BITMAPINFOHEADER info;
        ASSERT_TRUE(CDib::GetInfoHeader(block.Get(), &info));
        EXPECT_EQ(info.biSizeImage, c.wantSizeImage) << c.bits;
        EXPECT_EQ(info.biClrUsed, c.wantClrUsed) << c.bits;
        // Compares all 40 header bytes, so a computed size or colour count written back into the
        // block would show up here.
        EXPECT_EQ(std::memcmp(&before, DibLock(block.Get()), sizeof before), 0);
        DibUnlock(block.Get());
    }
    BITMAPINFOHEADER info;
    EXPECT_FALSE(CDib::GetInfoHeader(nullptr, &info));
}

TEST(DibInfoHeader, CoreHeadersCountByTheirOwnBitField) {
    // BITMAPCOREHEADER: size 12, width and height 16 bits, planes, bit count at byte 10.
    BYTE core[40] = {12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 8, 0};
    EXPECT_EQ(CDib::ColorCount(core), 256);
    // Core header tables use three bytes an entry, so 256 colours take 768 bytes; the info header
    // below uses four, so 2 colours take 8.
    EXPECT_EQ(CDib::ColorTableSize(core), 768);
    core[10] = 4;
    EXPECT_EQ(CDib::ColorCount(core), 16);
    EXPECT_EQ(CDib::ColorTableSize(core), 48);
    core[10] = 24;
    EXPECT_EQ(CDib::ColorCount(core), 0);
    BITMAPINFOHEADER info = {};
    info.biSize = 40;
    info.biBitCount = 1;
    EXPECT_EQ(CDib::ColorCount(&info), 2);
    EXPECT_EQ(CDib::ColorTableSize(&info), 8);
    // Only the low 16 bits count: 0x10003 gives 3 and overrides the 2 that a bit count of 1 would
    // imply.
    info.biClrUsed = 0x10003;
    EXPECT_EQ(CDib::ColorCount(&info), 3);
}

}  // namespace
