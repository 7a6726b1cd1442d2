// Large pictures through the Open commands' reader: a desk of three 8K monitors (23040 x 4320,
// 24 bits, beyond the reader's old 256 MiB cap) opens with its pixels; a sound picture beyond
// the cap, or beyond the memory left, is told as too large, never as an invalid file; a file
// that makes no sense still is.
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

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "tessary_large_" + std::to_string(getpid()) + "_" + name;
}

void Put(Bytes* out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The 54 bytes before the pixels of a bottom-up BI_RGB file of width x height at bits (no table).
Bytes BmpHead(uint32_t width, uint32_t height, int bits) {
    const uint64_t rows = uint64_t{(width * static_cast<uint64_t>(bits) + 31) / 32 * 4} * height;
    Bytes head = {'B', 'M'};
    Put(&head, static_cast<uint32_t>(54 + rows), 4);
    Put(&head, 0, 4);
    Put(&head, 54, 4);
    Put(&head, 40, 4);
    Put(&head, width, 4);
    Put(&head, height, 4);
    Put(&head, 1, 2);
    Put(&head, static_cast<uint32_t>(bits), 2);
    for (int i = 0; i < 6; ++i) Put(&head, 0, 4);
    return head;
}

// A whole RLE8 file of width x height: its table of 256 colours and data that ends the picture
// at once (the block it makes still holds every row).
Bytes Rle8Bmp(uint32_t width, uint32_t height) {
    Bytes file = BmpHead(width, height, 8);
    auto set32 = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    set32(2, 54 + 1024 + 2);  // the file's size
    set32(10, 54 + 1024);     // the pixels after the table
    set32(30, 1);             // RLE8
    set32(34, 2);             // the size of the compressed data
    file.resize(file.size() + 1024, 0);
    file.insert(file.end(), {0, 1});  // end of the picture
    return file;
}

// A file of size bytes that holds head at its start and each of the pieces at its offset;
// the rest is a hole that reads as zeros (so that a 300 MB file costs no disk).
struct Piece {
    uint64_t at;
    Bytes bytes;
};
void WriteSparse(const std::string& path, const Bytes& head, const std::vector<Piece>& pieces, uint64_t size) {
    std::fstream file(path, std::ios::binary | std::ios::out | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    for (const Piece& p : pieces) {
        file.seekp(static_cast<std::streamoff>(p.at));
        file.write(reinterpret_cast<const char*>(p.bytes.data()), static_cast<std::streamsize>(p.bytes.size()));
    }
    file.close();
    ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(size)));
}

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

// A PNG whose header says width x height, 8-bit RGB, with a little image data: enough for the
// reader to judge the picture's size.
Bytes RgbPngHead(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBe32(&ihdr, width);
    PutBe32(&ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(&png, "IHDR", ihdr);
    Chunk(&png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    Chunk(&png, "IEND", {});
    return png;
}

// The host heap refuses larger blocks while it lives, as a full one would.
struct HeapLimit {
    explicit HeapLimit(DWORD bytes) { DibSetHostSizeLimit(bytes); }
    ~HeapLimit() { DibSetHostSizeLimit(0); }
};

TEST(OpenLargeFiles, ADeskOfThreeEightKMonitorsOpensWithItsPixels) {
    const uint32_t width = 23040, height = 4320;
    const uint64_t row = uint64_t{width} * 3;  // no padding at this width
    const uint64_t size = 54 + row * height;
    ASSERT_GT(size, 256u << 20) << "beyond the old cap";
    // The top row (the file's last) and the bottom row (its first) each carry a pattern.
    Bytes top(row), bottom(row);
    for (uint64_t i = 0; i < row; ++i) {
        top[i] = dibtest::PixelByte(i);
        bottom[i] = static_cast<uint8_t>(255 - dibtest::PixelByte(i * 3));
    }
    const std::string path = TempPath("desk.bmp");
    WriteSparse(path, BmpHead(width, height, 24), {{54, bottom}, {54 + row * (height - 1), top}}, size);
    dibtest::MessageLog log;
    const long blocks = DibLiveBlocks();
    {
        CDibBlock block = OpenImageFile(path);
        ASSERT_TRUE(block) << (log.Texts().empty() ? "" : log.Texts()[0]);
        EXPECT_TRUE(log.Texts().empty());
        const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
        EXPECT_EQ(static_cast<LONG>(width), header->biWidth);
        EXPECT_EQ(static_cast<LONG>(height), header->biHeight);
        EXPECT_EQ(24, header->biBitCount);
        const BYTE* bits = DibBits(header);
        EXPECT_EQ(0, std::memcmp(bits, bottom.data(), row)) << "the bottom row";
        EXPECT_EQ(0, std::memcmp(bits + row * (height - 1), top.data(), row)) << "the top row";
        EXPECT_EQ(0, bits[row * (height / 2) + 7]) << "a row between, as the file holds it";
        DibUnlock(block.Get());
        EXPECT_EQ(blocks + 1, DibLiveBlocks()) << "the picture is held once";
    }
    std::remove(path.c_str());
}

// A 24-bit PNG of width x height, zero but for its top row (top) and its bottom row (bottom),
// compressed row by row so that the raw picture is never held.
Bytes LargeRgbPng(uint32_t width, uint32_t height, const Bytes& top, const Bytes& bottom) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBe32(&ihdr, width);
    PutBe32(&ihdr, height);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(&png, "IHDR", ihdr);
    z_stream z = {};
    EXPECT_EQ(Z_OK, deflateInit(&z, 1));
    Bytes out(1 << 20), row(1 + size_t{width} * 3, 0), data;
    for (uint32_t y = 0; y < height; ++y) {
        const Bytes& pixels = y == 0 ? top : y == height - 1 ? bottom : Bytes(row.size() - 1, 0);
        std::copy(pixels.begin(), pixels.end(), row.begin() + 1);
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y == height - 1 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            data.insert(data.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    Chunk(&png, "IDAT", data);
    Chunk(&png, "IEND", {});
    return png;
}

TEST(OpenLargeFiles, APngOfTheSameDeskOpensWithItsPixels) {
    const uint32_t width = 23040, height = 4320;
    const size_t row = size_t{width} * 3;
    Bytes top(row), bottom(row);  // as PNG stores them: red, green, blue
    for (size_t i = 0; i < row; ++i) {
        top[i] = dibtest::PixelByte(i);
        bottom[i] = static_cast<uint8_t>(255 - dibtest::PixelByte(i * 3));
    }
    const Bytes png = LargeRgbPng(width, height, top, bottom);
    const std::string path = TempPath("desk.png");
    { std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size()); }
    dibtest::MessageLog log;
    {
        CDibBlock block = OpenImageFile(path);
        ASSERT_TRUE(block) << (log.Texts().empty() ? "" : log.Texts()[0]);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
        ASSERT_GT(DibTotalSize(header), 256u << 20) << "beyond the old cap";
        EXPECT_EQ(static_cast<LONG>(width), header->biWidth);
        EXPECT_EQ(static_cast<LONG>(height), header->biHeight);
        const BYTE* bits = DibBits(header);  // bottom-up, blue, green, red
        int wrong = 0;
        for (size_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                if (bits[(height - 1) * row + 3 * x + c] != top[3 * x + 2 - c]) ++wrong;
                if (bits[3 * x + c] != bottom[3 * x + 2 - c]) ++wrong;
            }
        EXPECT_EQ(0, wrong) << "the top and the bottom rows";
        DibUnlock(block.Get());
    }
    EXPECT_TRUE(log.Texts().empty());
    std::remove(path.c_str());
}

TEST(OpenLargeFiles, APictureBeyondWhatCanBeHeldIsToldTooLargeNotInvalid) {
    struct LargeCase {
        const char* name;
        Bytes file;
        DWORD heapLimit;  // 0: none
        const char* text;
    };
    const std::vector<LargeCase> cases = {
        // 20000 x 20000 at 24 bits: 1.2 GB, beyond the cap (the file need not hold it).
        {"BMP beyond the cap", BmpHead(20000, 20000, 24), 0, kPictureTooLargeText},
        {"PNG beyond the cap", RgbPngHead(20000, 20000), 0, kPictureTooLargeText},
        // Within the cap, but the heap has less left.
        {"BMP beyond the memory left", BmpHead(8000, 6000, 24), 64u << 20, kPictureTooLargeText},
        {"PNG beyond the memory left", RgbPngHead(8000, 6000), 64u << 20, kPictureTooLargeText},
        {"compressed BMP beyond the memory left", Rle8Bmp(8000, 6000), 16u << 20, kPictureTooLargeText},
        // Sizes that make no sense are what they were.
        {"BMP rows beyond 32 bits", BmpHead(65536, 65536, 24), 0, kDibNotValidText},
    };
    for (const LargeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath("large.bin");
        { std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()), c.file.size()); }
        const long blocks = DibLiveBlocks();
        dibtest::MessageLog log;
        {
            HeapLimit limit(c.heapLimit);
            EXPECT_FALSE(OpenImageFile(path));
        }
        EXPECT_EQ(std::vector<std::string>{c.text}, log.Texts()) << "one box, with the reason";
        EXPECT_EQ(blocks, DibLiveBlocks());
        std::remove(path.c_str());
    }
}

}  // namespace
