// Writing a 1920 x 1080 24-bit BMP with WriteBmpFile against one plain fwrite of the same
// bytes (file header and block in one buffer), each creating, writing and closing its file.
#include "base/ExclusiveFile.h"
#include "image/BmpFile.h"
#include "image/Globals.h"
#include "image/PackedDib.h"
#include "tests/bench/ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Measures WriteBmpFile and a bare fwrite on identical bytes, both as two Google Benchmark cases
// and as one ratio. WriteBmpFile is passed no picture, so a CurrentImage first publishes a block
// through the image globals and keeps the same bytes in flat for the reference. It has to stay
// alive during the writes, and two must not overlap, since they share those globals.
constexpr LONG kWidth = 1920;
constexpr LONG kHeight = 1080;

// The current image: a 24-bit screen-sized picture, with its file header, as a save has it.
struct CurrentImage {
    CurrentImage() {
        BITMAPINFOHEADER header;
        DibInitHeader(&header, kWidth, kHeight, 24);
        block.Reset(DibAlloc(DibTotalSize(&header)));
        auto* info = static_cast<BITMAPINFO*>(DibLock(block.Get()));
        info->bmiHeader = header;
        BYTE* bits = DibBits(&info->bmiHeader);
        // A 24-bit row of 1920 pixels takes 5760 bytes, so i / 5760 is the row number and shifts
        // the pattern by one per row: byte 0 is 0 in row 0 and (40320 + 1) mod 256 = 129 in row 1.
        for (DWORD i = 0; i < header.biSizeImage; ++i) bits[i] = static_cast<BYTE>(i * 7 + i / 5760);
        g_hDib = block.Get();
        g_lpDib = info;
        // Comes before flat is sized and filled, which relies on g_bmfHeader and g_dwDibSize
        // describing this picture.
        SetCurrentFileHeader(&header, DibTotalSize(&header));
        // The reference writes the same bytes from one buffer.
        flat.resize(sizeof g_bmfHeader + g_dwDibSize);
        std::memcpy(flat.data(), &g_bmfHeader, sizeof g_bmfHeader);
        std::memcpy(flat.data() + sizeof g_bmfHeader, g_lpDib, g_dwDibSize);
    }
    ~CurrentImage() {
        // A destructor's body runs before the members are destroyed, so the globals are cleared
        // before block goes.
        g_hDib = nullptr;
        g_lpDib = nullptr;
    }
    CDibBlock block;
    std::vector<BYTE> flat;
};

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void WriteOurs(const std::string& path) {
    ExclusiveFile file;
    if (WriteBmpFile(file, path) != BmpWriteResult::Written) std::abort();
}

void WriteReference(const std::string& path, const std::vector<BYTE>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // fclose is checked too, because buffered bytes may fail to reach the file only then.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort();
}

void BM_WriteBmpFile(benchmark::State& state) {
    CurrentImage image;
    const std::string path = TempPath("tessary_bench_ours.bmp");
    for (auto _ : state) WriteOurs(path);
    // Both cases count flat.size() bytes, file header included, so their throughputs compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * image.flat.size());
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteBmpFile)->Unit(benchmark::kMillisecond);

void BM_FwriteSameBytes(benchmark::State& state) {
    CurrentImage image;
    const std::string path = TempPath("tessary_bench_reference.bmp");
    for (auto _ : state) WriteReference(path, image.flat);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * image.flat.size());
    std::remove(path.c_str());
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);

double BmpVsFwrite() {
    CurrentImage image;
    const std::string ours = TempPath("tessary_bench_ours.bmp");
    const std::string reference = TempPath("tessary_bench_reference.bmp");
    const double ratio = bench::MedianRatio([&] { WriteOurs(ours); },
                                            [&] { WriteReference(reference, image.flat); }, 31);
    std::remove(ours.c_str());
    std::remove(reference.c_str());
    return ratio;
}

}  // namespace

TESSARY_RATIO("bmp_vs_fwrite", BmpVsFwrite);
