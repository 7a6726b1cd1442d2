// GIF encoder against giflib's encoder (EGifPutLine), on the same 1920 x 1080 8-bit pixels and
// 256-colour table: a desktop-like picture (flat areas and text) and noise.
#include "image/Gif.h"
#include "tests/bench/ratio.h"
#include "tests/bench/screenshot_picture.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Encodes two 8-bit pictures with the project's GIF functions and with giflib, into files in the
// temporary directory, and reports ratios and absolute times. The pictures are built once and
// reused. An encode function opens, fills and closes a whole file and aborts on a reported
// failure, so a failed encode cannot pass as a fast one. RatioOn takes the project's entry point
// as a function pointer, which lets the in-memory and per-pixel paths run against the same giflib
// code.
constexpr int kWidth = bench::kScreenshotWidth;
constexpr int kHeight = bench::kScreenshotHeight;

struct Picture {
    std::vector<uint8_t> pixels;  // palette indices, top row first
    std::vector<GifColorType> palette;
};

Picture Screenshot() {
    Picture p;
    p.pixels = bench::ScreenshotIndices();
    return p;
}

Picture Noise() {
    Picture p;
    p.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    uint32_t state = 1;
    for (uint8_t& v : p.pixels) {
        // A linear congruential step, wrapping modulo 2^32 from a fixed seed, so the noise is the
        // same in every run. The index is the top byte because the low bits of such a generator
        // repeat after short periods. The first state is 1664525 + 1013904223 = 1015568748, whose
        // top byte is 60.
        state = state * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(state >> 24);
    }
    return p;
}

std::vector<GifColorType> Palette() {
    std::vector<GifColorType> palette(256);
    for (int i = 0; i < 256; ++i) {
        const bench::ScreenshotColour c = bench::ScreenshotPaletteEntry(i);
        palette[i] = GifColorType{c.red, c.green, c.blue};
    }
    return palette;
}

std::string OutputPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

const Picture& ScreenshotPicture() {
    // Built on the first call and kept. Callers fetch the reference before their loop or ratio
    // starts, so making the picture is not measured.
    static const Picture p = Screenshot();
    return p;
}
const Picture& NoisePicture() {
    static const Picture p = Noise();
    return p;
}

// ReadPixel gets only coordinates, so the picture reaches it through this pointer, which must be
// set before GifWriteImage runs.
const Picture* g_reading = nullptr;
int ReadPixel(int x, int y) { return g_reading->pixels[static_cast<size_t>(y) * kWidth + x]; }

void BeginOurs(const std::string& path) {
    static const std::vector<GifColorType> palette = Palette();
    if (GifBeginFile(path.c_str(), kWidth, kHeight, 256, 8) != GIF_RESULT_OK) std::abort();
    for (int i = 0; i < 256; ++i) GifSetPaletteEntry(i, palette[i].Red, palette[i].Green, palette[i].Blue);
}

void EncodeOurs(const Picture& picture, const std::string& path) {
    BeginOurs(path);
    if (GifWriteImagePixels(0, 0, kWidth, kHeight, picture.pixels.data(), kWidth) != GIF_RESULT_OK ||
        GifEndFile() != GIF_RESULT_OK)
        std::abort();
}

void EncodeOursWithReader(const Picture& picture, const std::string& path) {
    BeginOurs(path);
    g_reading = &picture;
    if (GifWriteImage(0, 0, kWidth, kHeight, ReadPixel) != GIF_RESULT_OK || GifEndFile() != GIF_RESULT_OK)
        std::abort();
}

void EncodeGiflib(const Picture& picture, const std::string& path) {
    static const std::vector<GifColorType> palette = Palette();
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) std::abort();
    // GifMakeMapObject copies the colours and EGifPutScreenDesc makes its own copy of the map, so
    // this one stays ours to free at the end.
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    EGifSetGifVersion(gif, false);  // GIF87a, like ours
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < kHeight; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(&picture.pixels[static_cast<size_t>(y) * kWidth]), kWidth) == GIF_OK;
    // The close stands left of && so that it runs even after a failed row, while an earlier
    // failure still leaves ok false.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok) std::abort();
}

double RatioOn(void (*ours)(const Picture&, const std::string&), std::initializer_list<const Picture*> pictures) {
    const std::string oursPath = OutputPath("tessary_bench_ours.gif");
    const std::string giflibPath = OutputPath("tessary_bench_giflib.gif");
    // One run of either side encodes the whole list, so with two pictures the slower one weighs
    // more in the figure; it is not the mean of two separate ratios.
    const double ratio = bench::MedianRatio(
        [&] {
            for (const Picture* p : pictures) ours(*p, oursPath);
        },
        [&] {
            for (const Picture* p : pictures) EncodeGiflib(*p, giflibPath);
        });
    std::remove(oursPath.c_str());
    std::remove(giflibPath.c_str());
    return ratio;
}

// Both pictures, through the entry point that takes the pixels in memory.
double GifVsGiflib() { return RatioOn(EncodeOurs, {&ScreenshotPicture(), &NoisePicture()}); }
double GifVsGiflibScreenshot() { return RatioOn(EncodeOurs, {&ScreenshotPicture()}); }
double GifVsGiflibNoise() { return RatioOn(EncodeOurs, {&NoisePicture()}); }
// Both pictures through the per-pixel reader function.
double GifReaderVsGiflib() { return RatioOn(EncodeOursWithReader, {&ScreenshotPicture(), &NoisePicture()}); }

TESSARY_RATIO("gif_vs_giflib", GifVsGiflib);
TESSARY_RATIO("gif_vs_giflib_screenshot", GifVsGiflibScreenshot);
TESSARY_RATIO("gif_vs_giflib_noise", GifVsGiflibNoise);
TESSARY_RATIO("gif_reader_vs_giflib", GifReaderVsGiflib);

// Absolute times, for the record.
void BM_GifOurs(benchmark::State& state) {
    const Picture& picture = state.range(0) ? NoisePicture() : ScreenshotPicture();
    const std::string path = OutputPath("tessary_bench_ours.gif");
    for (auto _ : state) EncodeOurs(picture, path);
    std::remove(path.c_str());
}
void BM_GifGiflib(benchmark::State& state) {
    const Picture& picture = state.range(0) ? NoisePicture() : ScreenshotPicture();
    const std::string path = OutputPath("tessary_bench_giflib.gif");
    for (auto _ : state) EncodeGiflib(picture, path);
    std::remove(path.c_str());
}
// Argument 0 selects the screenshot and 1 the noise; the case names show it as noise:0 and
// noise:1.
BENCHMARK(BM_GifOurs)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifGiflib)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

}  // namespace
