// Opening a small file costs what its picture and its own bytes need, whatever its headers
// claim: a PNG's text chunks are skipped unread, a chunk that claims more than the file holds
// is refused before the library allocates it, the decoder stops at the last row however long
// the stream runs on, and a BMP's image size is taken no further than the file holds. The
// PNG library's allocator hook counts every block it takes; the BMP blocks are held to the
// bound by the host heap's size limit.
#include "image/BmpOpen.h"
#include "image/Dib.h"
#include "image/PngOpen.h"
#include "tests/unit/dib_fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// What the PNG library keeps whatever the picture: zlib's state and window, its own record,
// the buffer it reads compressed data into.
constexpr size_t kLibraryState = 64 * 1024;

void PutBe32(Bytes* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(Bytes* png, const char* type, const Bytes& data) {
    PutBe32(png, static_cast<uint32_t>(data.size()));
    const size_t from = png->size();
    png->insert(png->end(), type, type + 4);
    png->insert(png->end(), data.begin(), data.end());
    PutBe32(png, static_cast<uint32_t>(crc32(0, png->data() + from, static_cast<uInt>(data.size() + 4))));
}

Bytes Signature() { return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

Bytes Ihdr(uint32_t width, uint32_t height, bool interlace = false) {
    Bytes d;
    PutBe32(&d, width);
    PutBe32(&d, height);
    d.insert(d.end(), {8, 0, 0, 0, static_cast<uint8_t>(interlace ? 1 : 0)});  // 8-bit gray
    return d;
}

Bytes Deflate(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    out.resize(size);
    return out;
}

// Gray value of pixel (x, y) of the test pictures.
uint8_t Gray(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 7 + y * 13 + (x * y) % 5); }

// The filtered rows (filter 0) of a width x height gray picture, in Adam7 pass order when
// interlaced.
Bytes RawRows(uint32_t width, uint32_t height, bool interlace) {
    static const uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Bytes raw;
    const uint32_t passes = interlace ? 7 : 1;
    for (uint32_t p = 0; p < passes; ++p) {
        const uint32_t x0 = interlace ? kAdam7[p][0] : 0, y0 = interlace ? kAdam7[p][1] : 0;
        const uint32_t dx = interlace ? kAdam7[p][2] : 1, dy = interlace ? kAdam7[p][3] : 1;
        if (x0 >= width) continue;
        for (uint32_t y = y0; y < height; y += dy) {
            raw.push_back(0);
            for (uint32_t x = x0; x < width; x += dx) raw.push_back(Gray(x, y));
        }
    }
    return raw;
}

// A 1 x 1 picture with extra chunks between its header and its pixels.
Bytes OnePixelWith(const std::vector<std::pair<const char*, Bytes>>& extra) {
    Bytes png = Signature();
    Chunk(&png, "IHDR", Ihdr(1, 1));
    for (const auto& c : extra) Chunk(&png, c.first, c.second);
    Chunk(&png, "IDAT", Deflate(Bytes{0, 0x5A}));
    Chunk(&png, "IEND", {});
    return png;
}

// Signature, a 1 x 1 header, then the header of a chunk of type claiming length bytes: the end
// of the file.
Bytes ClaimingChunk(const char* type, uint32_t length) {
    Bytes png = Signature();
    Chunk(&png, "IHDR", Ihdr(1, 1));
    PutBe32(&png, length);
    png.insert(png.end(), type, type + 4);
    return png;
}

// A picture whose compressed stream goes on, after the last row, to zeros (decompressed
// size trailing) in further IDAT chunks. *rowsEnd: the offset where those chunks begin.
Bytes StreamRunningOn(uint32_t width, uint32_t height, bool interlace, size_t trailing, size_t* rowsEnd) {
    const Bytes raw = RawRows(width, height, interlace);
    z_stream z = {};
    EXPECT_EQ(deflateInit(&z, 6), Z_OK);
    Bytes rows(deflateBound(&z, static_cast<uLong>(raw.size())) + 64);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = rows.data();
    z.avail_out = static_cast<uInt>(rows.size());
    EXPECT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);  // every row can be decoded from these bytes
    rows.resize(rows.size() - z.avail_out);
    const Bytes zeros(trailing, 0);
    Bytes rest(deflateBound(&z, static_cast<uLong>(trailing)) + 64);
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = rest.data();
    z.avail_out = static_cast<uInt>(rest.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    rest.resize(rest.size() - z.avail_out);
    deflateEnd(&z);

    Bytes png = Signature();
    Chunk(&png, "IHDR", Ihdr(width, height, interlace));
    Chunk(&png, "IDAT", rows);
    *rowsEnd = png.size();
    for (size_t at = 0; at < rest.size(); at += 8192)
        Chunk(&png, "IDAT", Bytes(rest.begin() + at, rest.begin() + std::min(rest.size(), at + 8192)));
    Chunk(&png, "IEND", {});
    return png;
}

// zTXt (keyword, method 0, compressed text) or compressed iTXt holding count bytes of text.
Bytes CompressedText(bool international, size_t count) {
    Bytes d = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    if (international) d.insert(d.end(), {1, 0, 0, 0});  // compressed, method 0, no language, no keyword
    else d.push_back(0);
    const Bytes z = Deflate(Bytes(count, 'a'));
    d.insert(d.end(), z.begin(), z.end());
    return d;
}

size_t PictureTotal(const CDibBlock& block) {
    DWORD total = 0;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
    EXPECT_TRUE(DibTotalSizeChecked(header, &total));
    DibUnlock(block.Get());
    return total;
}

// The library's blocks, one at a time and all at once, stay within what the picture and the
// file need.
void ExpectLibraryWithin(const PngReadCosts& costs, size_t picture, size_t file) {
    EXPECT_LE(costs.largestAllocation, picture + file + kLibraryState);
    EXPECT_LE(costs.peakAllocated, 2 * picture + file + kLibraryState);
}

TEST(HostileFiles, PngTextChunksAreSkippedUnread) {
    const Bytes plain = OnePixelWith({});
    std::string reason;
    CDibBlock expected = DecodePng(plain.data(), plain.size(), &reason);
    ASSERT_TRUE(expected) << reason;
    const size_t picture = PictureTotal(expected);
    const Bytes big(2u << 20, 'a');
    struct TextCase {
        const char* name;
        std::vector<std::pair<const char*, Bytes>> chunks;
    };
    Bytes plainText = {'T', 'i', 't', 'l', 'e', 0};
    plainText.insert(plainText.end(), 512 * 1024, 'b');
    const TextCase cases[] = {
        {"zTXt", {{"zTXt", CompressedText(false, 4u << 20)}, {"zTXt", CompressedText(false, 4u << 20)},
                  {"zTXt", CompressedText(false, 4u << 20)}}},
        {"iTXt", {{"iTXt", CompressedText(true, 4u << 20)}, {"iTXt", CompressedText(true, 4u << 20)}}},
        {"tEXt", {{"tEXt", plainText}, {"tEXt", plainText}}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes png = OnePixelWith(c.chunks);
        PngReadCosts costs{};
        CDibBlock block = DecodePng(png.data(), png.size(), &reason, 256u << 20, &costs);
        ASSERT_TRUE(block) << reason;
        ASSERT_EQ(DibBlockSize(block.Get()), DibBlockSize(expected.Get()));
        EXPECT_EQ(0, std::memcmp(DibLock(block.Get()), DibLock(expected.Get()), DibBlockSize(block.Get())))
            << "the picture is the one without the chunks";
        // The file is small; what its text chunks inflate to is not.
        ExpectLibraryWithin(costs, picture, png.size());
    }
}

TEST(HostileFiles, PngChunkClaimingMoreThanTheFileHoldsIsRefusedBeforeItIsAllocated) {
    const char* const types[] = {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf", "iCCP", "IDAT", "abCd"};
    const uint32_t lengths[] = {1u << 30, 0x7FFFFFFFu};
    for (const char* type : types) {
        for (uint32_t length : lengths) {
            SCOPED_TRACE(std::string(type) + " claiming " + std::to_string(length));
            const Bytes png = ClaimingChunk(type, length);
            ASSERT_EQ(png.size(), 41u);
            std::string reason;
            PngReadCosts costs{};
            const long before = DibLiveBlocks();
            EXPECT_FALSE(DecodePng(png.data(), png.size(), &reason, 256u << 20, &costs));
            EXPECT_EQ(reason, "the file ends early");  // the reason the reader gave such files
            EXPECT_EQ(costs.bytesRead, 0u) << "refused before the library read the file";
            EXPECT_LE(costs.largestAllocation, png.size() + kLibraryState);
            EXPECT_EQ(DibLiveBlocks(), before);
        }
    }
}

TEST(HostileFiles, PngDecoderStopsAtTheLastRow) {
    for (bool interlace : {false, true}) {
        SCOPED_TRACE(interlace ? "interlaced" : "progressive");
        const uint32_t width = 61, height = 37;
        size_t rowsEnd = 0;
        const Bytes png = StreamRunningOn(width, height, interlace, 32u << 20, &rowsEnd);
        ASSERT_GT(png.size(), rowsEnd + 16 * 1024);
        std::string reason;
        PngReadCosts costs{};
        CDibBlock block = DecodePng(png.data(), png.size(), &reason, 256u << 20, &costs);
        ASSERT_TRUE(block) << reason;
        const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
        ASSERT_EQ(header->biBitCount, 8);
        const BYTE* bits = DibBits(header);
        const DWORD stride = DibRowBytes(header->biWidth, 8);
        const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + 40);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                ASSERT_EQ(table[bits[(height - 1 - y) * stride + x]].rgbGreen, Gray(x, y)) << x << "," << y;
        DibUnlock(block.Get());
        // Nothing of the stream after the rows, nor the chunks after them, went to the library
        // (the next chunk's header at most).
        EXPECT_LE(costs.bytesRead, rowsEnd + 12);
        ExpectLibraryWithin(costs, PictureTotal(block), png.size());
    }
}

// A file that a valid picture's decode reads to its end chunk still opens as before.
TEST(HostileFiles, PngWithoutEndChunkAfterTheRowsIsStillRefused) {
    Bytes png = OnePixelWith({});
    png.resize(png.size() - 12);
    std::string reason;
    EXPECT_FALSE(DecodePng(png.data(), png.size(), &reason));
    EXPECT_EQ(reason, "the file ends early");
}

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "tessary_hostile_" + std::to_string(getpid()) + "_" + name;
}

// The host heap refuses larger blocks while it lives.
struct HeapLimit {
    explicit HeapLimit(DWORD bytes) { DibSetHostSizeLimit(bytes); }
    ~HeapLimit() { DibSetHostSizeLimit(0); }
};

TEST(HostileFiles, BmpImageSizeIsTakenNoFurtherThanTheFileHolds) {
    struct SizeCase {
        const char* name;
        dibtest::BmpLayout layout;
    };
    std::vector<SizeCase> cases;
    dibtest::BmpLayout rgb;
    rgb.width = 4;
    rgb.height = 2;
    rgb.sizeImage = 250u << 20;
    cases.push_back({"24 bits", rgb});
    dibtest::BmpLayout bare = rgb;
    bare.fileHeader = false;
    cases.push_back({"no file header", bare});
    dibtest::BmpLayout rle;
    rle.width = 4;
    rle.height = 4;
    rle.bits = 8;
    rle.compression = 1;
    rle.sizeImage = 250u << 20;
    rle.pixelBytes = 6;  // the stream: two pixels of 1, end of picture
    cases.push_back({"RLE8", rle});
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = dibtest::MakeBmp(c.layout);
        if (c.layout.compression == 1) {
            const uint8_t stream[] = {2, 1, 0, 1, 0, 0};
            std::memcpy(file.data() + file.size() - 6, stream, 6);
        }
        // What the picture needs (header, table, rows) plus the file.
        BITMAPINFOHEADER need = {};
        DibInitHeader(&need, c.layout.width, c.layout.height, c.layout.bits);
        const DWORD bound = DibTotalSize(&need) + static_cast<DWORD>(file.size());
        const std::string path = TempPath(std::string(c.name) + ".bmp");
        { std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size()); }
        dibtest::MessageLog log;
        {
            HeapLimit limit(bound);
            CDibBlock block = OpenBmpFile(path);
            ASSERT_TRUE(block);
            EXPECT_TRUE(log.Texts().empty());
            const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
            EXPECT_TRUE(DibHoldsWhatDrawingReads(header, DibBlockSize(block.Get())));
            EXPECT_LE(header->biSizeImage, DibBlockSize(block.Get()));
            // The bytes the file holds are in the block, as they were.
            const size_t pixelsAt = (c.layout.fileHeader ? 14 : 0) + 40 + dibtest::ColorsByRule(c.layout) * 4;
            EXPECT_EQ(0, std::memcmp(DibBits(header), file.data() + pixelsAt, file.size() - pixelsAt));
            DibUnlock(block.Get());
        }
        std::remove(path.c_str());
    }
}

TEST(HostileFiles, BmpClaimAboveTheCapIsRefusedAsBefore) {
    dibtest::BmpLayout s;
    s.sizeImage = 0xFFFFFFF0u;
    const Bytes file = dibtest::MakeBmp(s);
    const std::string path = TempPath("cap.bmp");
    { std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size()); }
    dibtest::MessageLog log;
    EXPECT_FALSE(OpenBmpFile(path));
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0], kDibNotValidText);
    std::remove(path.c_str());
}

}  // namespace
