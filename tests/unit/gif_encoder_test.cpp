// GIF encoder: the bytes of the file, the header rules, reading order and failures.
#include "image/Gif.h"
#include "tests/unit/gif_test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace gif_test;


// Every call the reader receives, to see the order and the coordinates.
std::vector<std::pair<int, int>> g_reads;
// Returns index 0 for each pixel, so tests that use it look at the coordinates and not at the
// colours. The list is shared by the whole file and only grows here, so a test clears it before
// GifWriteImage.
int RecordRead(int x, int y) {
    g_reads.emplace_back(x, y);
    return 0;
}

// Components in the units of the colour resolution, not always 0 to 255: at resolution 4 the full
// value is 15. Plain ints let a test pass values outside the range, such as 20 or -3.
struct Rgb {
    int r, g, b;
};

// Runs the encoder's whole sequence: begin, palette, image, end. The palette goes in before the
// image because the colour table stands ahead of the image descriptor in the file. An empty
// palette sets no entry, though the table still takes its full size.
Bytes Encode(const std::string& name, const Picture& picture, int nColors, const std::vector<Rgb>& palette,
             int colorRes = 8) {
    const std::string path = TempPath(name);
    EXPECT_EQ(GifBeginFile(path.c_str(), picture.width, picture.height, nColors, colorRes), GIF_RESULT_OK);
    for (size_t i = 0; i < palette.size(); ++i)
        GifSetPaletteEntry(static_cast<int>(i), palette[i].r, palette[i].g, palette[i].b);
    // ReadPixel reads through this pointer, so it must point at a live picture before
    // GifWriteImage is called.
    g_picture = &picture;
    EXPECT_EQ(GifWriteImage(0, 0, picture.width, picture.height, ReadPixel), GIF_RESULT_OK);
    EXPECT_EQ(GifEndFile(), GIF_RESULT_OK);
    // Read only after GifEndFile, since the last bytes may sit in the stdio buffer until the
    // close.
    Bytes file = ReadBytes(path);
    std::remove(path.c_str());
    return file;
}

// 801 is 13 header bytes, 256 * 3 = 768 for the table and 20 for the tail. In 0xF7 the top bit
// says that a table follows, bits 4 to 6 hold resolution 8 - 1 = 7, and the low 7 means 2^(7+1) =
// 256 entries.
TEST(GifEncoder, TwoByTwoBlackImageIsTheKnown801Bytes) {
    Picture picture{2, 2, {0, 0, 0, 0}};
    const Bytes file = Encode("black2x2.gif", picture, 256, std::vector<Rgb>(256, Rgb{0, 0, 0}));

    Bytes expected = {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x02, 0x00, 0x02, 0x00, 0xF7, 0x00, 0x00};
    expected.insert(expected.end(), 768, 0x00);
    // The five codes are nine bits each, packed from the low bit up: 45 bits fill six bytes. The
    // first pixel goes out as 0, the next two as 258, the entry just made for the pair 0 0, and
    // the last as 0 again.
    const Bytes tail = {0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,  // descriptor
                        0x08,                                                        // code size
                        0x06, 0x00, 0x01, 0x08, 0x04, 0x10, 0x10,                    // codes 256 0 258 0 257
                        0x00, 0x3B};
    expected.insert(expected.end(), tail.begin(), tail.end());
    ASSERT_EQ(file.size(), 801u);
    EXPECT_EQ(file, expected);
}

// The codes are clear 4, pixels 1, 0, 1 and end 5. The first two give 4 + 1 * 8 = 0x0C; the pixel
// 0 spans bits 6 to 8, the last 1 sets bit 9 and the end code starts at bit 12, which makes the
// second byte 0x52.
TEST(GifEncoder, ThreeByOneTwoColourImageIsTheKnownFile) {
    Picture picture{3, 1, {1, 0, 1}};
    const Bytes file = Encode("white_black3x1.gif", picture, 2, {{255, 255, 255}, {0, 0, 0}});
    const Bytes expected = {0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0x03, 0x00, 0x01, 0x00, 0xF0, 0x00,
                            0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                            0x03, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x0C, 0x52, 0x00, 0x3B};
    EXPECT_EQ(file, expected);
}

// The table grows to the next power of two, and the packed field stores that power less one. For
// 16 colours at resolution 4: 0x80 + (4 - 1) * 16 + 3 = 0xB3. The code size follows the same power
// but never drops below 2.
TEST(GifEncoder, ColourCountSetsTableSizePackedFieldAndCodeSize) {
    struct Case {
        int nColors;
        int colorRes;
        int packed;
        size_t tableEntries;
        int codeSize;
    };
    const Case cases[] = {
        {1, 8, 0xF0, 2, 2},      // one colour still needs a table of two
        {2, 8, 0xF0, 2, 2},
        {3, 8, 0xF1, 4, 2},      // rounded up to four
        {5, 8, 0xF2, 8, 3},
        {16, 4, 0xB3, 16, 4},    // resolution 4 in bits 4 to 6
        {129, 8, 0xF7, 256, 8},
        {256, 8, 0xF7, 256, 8},
        {0, 8, 0x70, 0, 2},      // no table at all; the code size is still the format's least
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "nColors " << c.nColors);
        Picture picture{1, 1, {0}};
        const Bytes file = Encode("colours.gif", picture, c.nColors, {}, c.colorRes);
        // The 11 covers the ten descriptor bytes and the code size, so the indexing below stays
        // inside the file.
        ASSERT_GT(file.size(), 13 + c.tableEntries * 3 + 11);
        EXPECT_EQ(file[10], c.packed);
        const size_t descriptor = 13 + c.tableEntries * 3;
        EXPECT_EQ(file[descriptor], 0x2C);
        EXPECT_EQ(file[descriptor + 10], c.codeSize);
        EXPECT_EQ(file.back(), 0x3B);
    }
}

// Each value is multiplied by 255 / 15 = 17, so 7 gives 119 and 14 gives 238. Only three of the
// four entries are set; the last three zeros are the untouched fourth.
TEST(GifEncoder, PaletteValuesAreScaledFromTheColourResolution) {
    Picture picture{1, 1, {0}};
    // Resolution 4: 0..15 becomes 0..255; values outside the range are held at its ends.
    const Bytes file = Encode("res4.gif", picture, 4, {{15, 0, 1}, {7, 8, 14}, {20, -3, 15}}, 4);
    const Bytes table(file.begin() + 13, file.begin() + 13 + 12);
    const Bytes expected = {255, 0, 17, 119, 136, 238, 255, 0, 255, 0, 0, 0};
    EXPECT_EQ(table, expected);
}

TEST(GifEncoder, PaletteEntriesOutsideTheTableAreIgnored) {
    Picture picture{1, 1, {0}};
    // At resolution 8 the values pass unscaled, so the bytes 1 to 6 can be compared directly.
    const Bytes file = Encode("outside.gif", picture, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // Two entries, then the image separator: the third entry went nowhere.
    EXPECT_EQ(Bytes(file.begin() + 13, file.begin() + 20), (Bytes{1, 2, 3, 4, 5, 6, 0x2C}));
}

// The reader gets screen coordinates, not positions inside the image: the first call is (4, 7),
// not (0, 0). A reader that serves only the image's own pixels must subtract the offset itself.
TEST(GifEncoder, PixelsAreReadRowByRowFromTheTopWithTheImageOffset) {
    const std::string path = TempPath("offset.gif");
    ASSERT_EQ(GifBeginFile(path.c_str(), 10, 10, 256, 8), GIF_RESULT_OK);
    g_reads.clear();
    ASSERT_EQ(GifWriteImage(4, 7, 3, 2, RecordRead), GIF_RESULT_OK);
    ASSERT_EQ(GifEndFile(), GIF_RESULT_OK);
    const std::vector<std::pair<int, int>> expected = {{4, 7}, {5, 7}, {6, 7}, {4, 8}, {5, 8}, {6, 8}};
    EXPECT_EQ(g_reads, expected);

    const Bytes file = ReadBytes(path);
    // The image descriptor starts behind the header and the full 256-entry table, 256 * 3 = 768
    // bytes, although no entry was set.
    const size_t d = 13 + 768;
    EXPECT_EQ(Bytes(file.begin() + d, file.begin() + d + 10),
              (Bytes{0x2C, 4, 0, 7, 0, 3, 0, 2, 0, 0}));
    std::remove(path.c_str());
}

// The axes are handled apart. A negative width takes the screen's 5 and moves left to 0, while a
// valid top and height stay: in the second case 5 * 2 = 10 reads starting in row 1. A negative
// offset alone keeps the given size.
TEST(GifEncoder, NegativeSizeTakesTheScreenAndNegativeOffsetsBecomeZero) {
    struct Case {
        int left, top, width, height;
        Bytes descriptor;
        size_t reads;
    };
    const Case cases[] = {
        {3, 2, -1, -1, {0x2C, 0, 0, 0, 0, 5, 0, 3, 0, 0}, 15},
        {2, 1, -1, 2, {0x2C, 0, 0, 1, 0, 5, 0, 2, 0, 0}, 10},
        {-4, -1, 2, 1, {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0}, 2},
    };
    const std::string path = TempPath("screen.gif");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " left " << c.left);
        ASSERT_EQ(GifBeginFile(path.c_str(), 5, 3, 2, 8), GIF_RESULT_OK);
        g_reads.clear();
        ASSERT_EQ(GifWriteImage(c.left, c.top, c.width, c.height, RecordRead), GIF_RESULT_OK);
        ASSERT_EQ(GifEndFile(), GIF_RESULT_OK);
        const Bytes file = ReadBytes(path);
        // The descriptor begins at 19: 13 header bytes and two table entries of three bytes.
        EXPECT_EQ(Bytes(file.begin() + 19, file.begin() + 29), c.descriptor);
        EXPECT_EQ(g_reads.size(), c.reads);
        EXPECT_GE(g_reads.front().first, 0);
        EXPECT_GE(g_reads.front().second, 0);
    }
    std::remove(path.c_str());
}

// A size of zero is an empty image, unlike a negative one, which takes the screen. The reader must
// not be called at all, and the file is still complete.
TEST(GifEncoder, EmptyPictureHasOnlyClearAndEndCodes) {
    const std::string path = TempPath("empty.gif");
    for (const auto& size : {std::pair<int, int>{0, 3}, std::pair<int, int>{3, 0}}) {
        SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
        ASSERT_EQ(GifBeginFile(path.c_str(), 4, 4, 2, 8), GIF_RESULT_OK);
        g_reads.clear();
        ASSERT_EQ(GifWriteImage(0, 0, size.first, size.second, RecordRead), GIF_RESULT_OK);
        ASSERT_EQ(GifEndFile(), GIF_RESULT_OK);
        EXPECT_TRUE(g_reads.empty());
        // The last five bytes are the code size, a sub-block length of 1, the codes, the empty
        // block and the trailer. Here 0x2C is 5 * 8 + 4, not the image separator of the same
        // value.
        const Bytes file = ReadBytes(path);
        // Code size 2: clear 4 and end 5, three bits each: 100 101 -> 0x2C.
        const Bytes tail(file.end() - 5, file.end());
        EXPECT_EQ(tail, (Bytes{0x02, 0x01, 0x2C, 0x00, 0x3B}));
    }
    std::remove(path.c_str());
}

TEST(GifEncoder, FileThatCannotBeCreatedGivesCodeOne) {
    const std::string path = TempPath("no_such_folder/x.gif");
    EXPECT_EQ(GifBeginFile(path.c_str(), 2, 2, 256, 8), GIF_RESULT_CREATE_FAILED);
    // Nothing is open afterwards: the other entry points refuse instead of writing.
    GifSetPaletteEntry(0, 1, 2, 3);
    EXPECT_EQ(GifWriteImage(0, 0, 2, 2, RecordRead), GIF_RESULT_WRITE_FAILED);
    EXPECT_EQ(GifEndFile(), GIF_RESULT_WRITE_FAILED);
    // A null path gives the same result code as a path that cannot be created.
    EXPECT_EQ(GifBeginFile(nullptr, 2, 2, 256, 8), GIF_RESULT_CREATE_FAILED);
}

// On Linux /dev/full opens normally and fails each write for lack of space, so GifBeginFile
// succeeds and the error can only show later.
TEST(GifEncoder, FullDiskIsReportedNotTakenForSuccess) {
    std::FILE* probe = std::fopen("/dev/full", "wb");
    if (!probe) GTEST_SKIP() << "/dev/full is not available";
    std::fclose(probe);

    // Small: everything fits the stdio buffer, so only the close can tell.
    Picture small{2, 2, {0, 1, 1, 0}};
    g_picture = &small;
    ASSERT_EQ(GifBeginFile("/dev/full", 2, 2, 2, 8), GIF_RESULT_OK);
    EXPECT_EQ(GifWriteImage(0, 0, 2, 2, ReadPixel), GIF_RESULT_OK);
    EXPECT_EQ(GifEndFile(), GIF_RESULT_WRITE_FAILED);

    // Large: the compressor's own sub-blocks fail already.
    Picture noise{300, 300, {}};
    // The fixed seed gives the same noise in each run. Noise hardly compresses, so 90000 pixels
    // overflow the stdio buffer and the error shows during GifWriteImage instead of at the close.
    uint32_t state = 12345;
    for (int i = 0; i < noise.width * noise.height; ++i) {
        state = state * 1664525u + 1013904223u;
        noise.pixels.push_back(static_cast<uint8_t>(state >> 24));
    }
    g_picture = &noise;
    ASSERT_EQ(GifBeginFile("/dev/full", noise.width, noise.height, 256, 8), GIF_RESULT_OK);
    EXPECT_EQ(GifWriteImage(0, 0, noise.width, noise.height, ReadPixel), GIF_RESULT_WRITE_FAILED);
    // The failure is reported at the end as well, so a caller that checks only GifEndFile still
    // learns of it.
    EXPECT_EQ(GifEndFile(), GIF_RESULT_WRITE_FAILED);
}

// The encoder works on one open file at a time, without a handle. The first file ends at 13 bytes,
// without the 6 bytes of its two-entry table, which shows that GifBeginFile does not write the
// table.
TEST(GifEncoder, BeginningAgainClosesAnUnfinishedFile) {
    const std::string first = TempPath("unfinished.gif");
    const std::string second = TempPath("finished.gif");
    ASSERT_EQ(GifBeginFile(first.c_str(), 1, 1, 2, 8), GIF_RESULT_OK);
    Picture picture{1, 1, {1}};
    g_picture = &picture;
    ASSERT_EQ(GifBeginFile(second.c_str(), 1, 1, 2, 8), GIF_RESULT_OK);
    ASSERT_EQ(GifWriteImage(0, 0, 1, 1, ReadPixel), GIF_RESULT_OK);
    ASSERT_EQ(GifEndFile(), GIF_RESULT_OK);
    // The first file holds its header, flushed by the close; the second is complete.
    EXPECT_EQ(ReadBytes(first).size(), 13u);
    EXPECT_EQ(ReadBytes(second).back(), 0x3B);
    std::remove(first.c_str());
    std::remove(second.c_str());
}

// The result is the smallest b with 2^b >= n, so 128 needs 7 and 129 needs 8. The exception is 1,
// which gives 1 and not 0, because the smallest colour table has two entries.
TEST(GifEncoder, BitsNeeded) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3},
                                         {128, 7}, {129, 8}, {256, 8}, {257, 9}, {4096, 12}};
    for (const auto& c : cases) EXPECT_EQ(GifBitsNeeded(c.first), c.second) << "n = " << c.first;
}

}  // namespace
