// PNG writer against libpng with its default settings (every filter tried per row, zlib level
// 6), both writing to memory in the same run, on the screenshot-like picture of the GIF
// benchmark: as a 24-bit image (the program's usual depth) and as the 8-bit palette image.
// Time ratio (ours / default) and size ratio (our bytes / default bytes).
#include "image/PackedDib.h"
#include "image/Png.h"
#include "tests/bench/ratio.h"
#include "tests/bench/screenshot_picture.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = bench::kScreenshotWidth;
constexpr int kHeight = bench::kScreenshotHeight;

// The picture in both forms the two writers take: our packed image (bottom-up, blue first)
// and libpng's rows (top row first, red first), made once.
struct Picture {
    std::vector<unsigned char> dib;
    std::vector<unsigned char> rows;  // unpadded PNG rows
    // Either 8 or 24. Both encoders choose their palette and row size from it, so it must match
    // the layout Make gave the two buffers.
    int bits;
};

// Fills both buffers from the same indices and colour table, so the two writers compress identical
// pixels. Only 8 and 24 work here: any value but 8 goes down the branch that writes three bytes
// per pixel.
Picture Make(int bits) {
    const std::vector<uint8_t> indices = bench::ScreenshotIndices();
    Picture p;
    p.bits = bits;
    BITMAPINFOHEADER header;
    DibInitHeader(&header, kWidth, kHeight, static_cast<WORD>(bits));
    const int entries = bits == 8 ? 256 : 0;
    const DWORD stride = DibRowBytes(kWidth, static_cast<WORD>(bits));
    // A packed image is the 40-byte header, the colour table at four bytes an entry, then the
    // rows. For 8 bits that is 40 + 1024 + 1920 * 1080 = 2,074,664 bytes. The zero fill also
    // supplies the fourth byte of each table entry, which the loop below leaves alone.
    p.dib.assign(40 + entries * 4 + static_cast<size_t>(stride) * kHeight, 0);
    std::memcpy(p.dib.data(), &header, sizeof header);
    for (int i = 0; i < entries; ++i) {
        const bench::ScreenshotColour c = bench::ScreenshotPaletteEntry(i);
        unsigned char* q = &p.dib[40 + i * 4];
        q[0] = c.blue, q[1] = c.green, q[2] = c.red;
    }
    const int bytesPerPixel = bits / 8;
    p.rows.resize(static_cast<size_t>(kWidth) * kHeight * bytesPerPixel);
    for (int y = 0; y < kHeight; ++y) {
        // Row 0 of the picture goes to the last stored row, 1079, because the rows lie bottom-up,
        // while out advances from the top.
        unsigned char* row = p.dib.data() + 40 + entries * 4 + static_cast<size_t>(kHeight - 1 - y) * stride;
        unsigned char* out = &p.rows[static_cast<size_t>(y) * kWidth * bytesPerPixel];
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t index = indices[static_cast<size_t>(y) * kWidth + x];
            if (bits == 8) {
                row[x] = out[x] = index;
            } else {
                const bench::ScreenshotColour c = bench::ScreenshotPaletteEntry(index);
                row[3 * x] = c.blue, row[3 * x + 1] = c.green, row[3 * x + 2] = c.red;
                out[3 * x] = c.red, out[3 * x + 1] = c.green, out[3 * x + 2] = c.blue;
            }
        }
    }
    return p;
}

// Made at the first call and then shared. Callers fetch it before any timing starts, so building
// the picture never counts as encoding time.
const Picture& Rgb() {
    static const Picture p = Make(24);
    return p;
}
const Picture& Palette() {
    static const Picture p = Make(8);
    return p;
}

size_t EncodeOurs(const Picture& p) {
    PngMemorySink sink;
    // The same 4 MiB are reserved for libpng's output below, so that neither side pays more than
    // the other for a growing buffer.
    sink.m_bytes.reserve(4u << 20);
    if (EncodePngDib(reinterpret_cast<const BITMAPINFOHEADER*>(p.dib.data()), static_cast<DWORD>(p.dib.size()), sink) !=
        PngWriteResult::Written)
        std::abort();
    return sink.m_bytes.size();
}

void AppendBytes(png_structp png, png_bytep data, size_t n) {
    // The pointer is the vector handed to png_set_write_fn; libpng may call this many times for
    // one picture, so each call appends.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// libpng as an application that sets nothing but the picture uses it.
size_t EncodeLibpngDefault(const Picture& p) {
    std::vector<unsigned char> out;
    out.reserve(4u << 20);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero.
    // Aborting there means that no ratio is ever worked out from a broken encode.
    if (!png || !info || setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_color palette[256];
    if (p.bits == 8) {
        for (int i = 0; i < 256; ++i) {
            const bench::ScreenshotColour c = bench::ScreenshotPaletteEntry(i);
            palette[i] = png_color{c.red, c.green, c.blue};
        }
    }
    png_set_IHDR(png, info, kWidth, kHeight, 8, p.bits == 8 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // image data.
    if (p.bits == 8) png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(kWidth) * (p.bits / 8);
    for (int y = 0; y < kHeight; ++y) png_write_row(png, const_cast<png_bytep>(&p.rows[y * rowBytes]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.size();
}

double TimeRatio(const Picture& p) {
    // Nine rounds instead of the default 21, as each encodes a full picture twice; the result is
    // the fifth smallest of the nine ratios.
    return bench::MedianRatio([&] { EncodeOurs(p); }, [&] { EncodeLibpngDefault(p); }, 9);
}
double SizeRatio(const Picture& p) {
    // One encode each is enough: the sizes do not vary with machine load as times do.
    return static_cast<double>(EncodeOurs(p)) / static_cast<double>(EncodeLibpngDefault(p));
}

double PngVsLibpngDefault() { return TimeRatio(Rgb()); }
double PngSizeVsLibpngDefault() { return SizeRatio(Rgb()); }
double PngPaletteVsLibpngDefault() { return TimeRatio(Palette()); }
double PngPaletteSizeVsLibpngDefault() { return SizeRatio(Palette()); }

// The macro builds its variable's name from the line number, so each registration needs a line of
// its own.
TESSARY_RATIO("png_vs_libpng_default", PngVsLibpngDefault);
TESSARY_RATIO("png_size_vs_libpng_default", PngSizeVsLibpngDefault);
TESSARY_RATIO("png_palette_vs_libpng_default", PngPaletteVsLibpngDefault);
TESSARY_RATIO("png_palette_size_vs_libpng_default", PngPaletteSizeVsLibpngDefault);

// Absolute times, for the record.
void BM_PngOurs(benchmark::State& state) {
    // The argument is 0 for the 24-bit picture and 1 for the palette one, as the Arg calls below
    // pass it.
    const Picture& p = state.range(0) ? Palette() : Rgb();
    for (auto _ : state) benchmark::DoNotOptimize(EncodeOurs(p));
}
void BM_PngLibpngDefault(benchmark::State& state) {
    const Picture& p = state.range(0) ? Palette() : Rgb();
    for (auto _ : state) benchmark::DoNotOptimize(EncodeLibpngDefault(p));
}
BENCHMARK(BM_PngOurs)->Arg(0)->Arg(1)->ArgName("palette")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibpngDefault)->Arg(0)->Arg(1)->ArgName("palette")->Unit(benchmark::kMillisecond);

}  // namespace
