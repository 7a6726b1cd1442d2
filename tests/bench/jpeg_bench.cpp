// JPEG writer against the same compression called directly on the library: same 1920 x 1080
// 24-bit bottom-up rows, same settings, same file.
#include "image/Globals.h"
#include "image/Jpeg.h"
#include "image/PackedDib.h"
#include "tests/bench/ratio.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <jpeglib.h>

namespace {

// Compresses one synthetic picture to JPEG files by two routes, WriteJpegFile and plain libjpeg
// calls, to compare their cost. Image builds the block once and both routes read it: WriteOurs
// hands it over through g_lpDib, while WriteDirect walks the rows itself. The routes are set
// against each other as a ratio and also timed apart as two benchmark cases.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A desktop-like picture at 24 bits: gradient bands, a white window and coloured glyphs.
DibHandle MakeImage() {
    BITMAPINFOHEADER header;
    DibInitHeader(&header, kWidth, kHeight, 24);
    const DWORD rowBytes = DibRowBytes(kWidth, 24);
    DibHandle block = DibAlloc(sizeof header + rowBytes * kHeight);
    if (!block) std::abort();
    BYTE* bytes = static_cast<BYTE*>(DibLock(block));
    std::memcpy(bytes, &header, sizeof header);
    for (int y = 0; y < kHeight; ++y) {
        // y counts from the top but the block is bottom-up, so the top row is stored last, as row
        // 1079. At 24 bits there is no colour table here, and the pixels start right after the
        // header.
        BYTE* row = bytes + sizeof header + static_cast<size_t>(kHeight - 1 - y) * rowBytes;
        for (int x = 0; x < kWidth; ++x) {
            BYTE b = static_cast<BYTE>(x / 8), g = static_cast<BYTE>(y / 5), r = 90;
            if (x > 100 && x < kWidth - 100 && y > 60 && y < kHeight - 60) {
                b = g = r = 255;
                // Text is imitated in cells of 9 x 18 pixels: the cell's position is hashed into
                // glyph, whose bits decide which pixels of a 7 x 12 corner are inked. The shift
                // peaks at 6 * 2 + 11 = 23, within the 32 bits.
                const uint32_t glyph = static_cast<uint32_t>(x / 9) * 2654435761u ^ static_cast<uint32_t>(y / 18) * 40503u;
                const int cx = x % 9, cy = y % 18;
                if (cy < 12 && cx < 7 && ((glyph >> (cx * 2 + cy)) & 1)) {
                    b = static_cast<BYTE>(glyph);
                    g = static_cast<BYTE>(glyph >> 8);
                    r = static_cast<BYTE>(glyph >> 16);
                }
            }
            row[x * 3] = b;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = r;
        }
    }
    return block;
}

DibHandle Image() {
    static const DibHandle block = MakeImage();
    return block;
}

std::string OutputPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void WriteOurs(const std::string& path) {
    g_lpDib = static_cast<BITMAPINFO*>(DibLock(Image()));
    if (!WriteJpegFile(path.c_str())) std::abort();
}

// The same calls with the library's own error manager, straight from the packed rows.
void WriteDirect(const std::string& path) {
    const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(DibLock(Image()));
    const BYTE* bits = DibBits(header);
    const DWORD rowBytes = DibRowBytes(header->biWidth, 24);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // Set before jpeg_create_compress, which may already report through it. The standard manager
    // ends the process on a fatal error, so the library calls below are not checked.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(header->biWidth);
    cinfo.image_height = static_cast<JDIMENSION>(header->biHeight);
    cinfo.input_components = 3;
    // A libjpeg-turbo extension that takes the rows' blue, green, red order without a swapped
    // copy. It must precede jpeg_set_defaults, which picks the file's colour space from it.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, FALSE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, so the loop needs no counter. Scanline 0
        // reads stored row 1079, at offset 1079 * 5760 = 6215040.
        JSAMPROW row = const_cast<JSAMPROW>(bits + static_cast<size_t>(header->biHeight - 1 - cinfo.next_scanline) * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out the remaining compressed data, so it has to come before fclose.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fclose(file) != 0) std::abort();
}

double JpegVsDirect() {
    const std::string ours = OutputPath("tessary_bench_ours.jpg");
    const std::string direct = OutputPath("tessary_bench_direct.jpg");
    const double ratio = bench::MedianRatio([&] { WriteOurs(ours); }, [&] { WriteDirect(direct); });
    std::remove(ours.c_str());
    std::remove(direct.c_str());
    return ratio;
}

TESSARY_RATIO("jpeg_vs_direct", JpegVsDirect);

void BM_JpegOurs(benchmark::State& state) {
    const std::string path = OutputPath("tessary_bench_ours.jpg");
    for (auto _ : state) WriteOurs(path);
    std::remove(path.c_str());
}
void BM_JpegDirect(benchmark::State& state) {
    const std::string path = OutputPath("tessary_bench_direct.jpg");
    for (auto _ : state) WriteDirect(path);
    std::remove(path.c_str());
}
BENCHMARK(BM_JpegOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDirect)->Unit(benchmark::kMillisecond);

}  // namespace
