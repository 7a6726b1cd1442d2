// Opening hostile files through the Open commands' reader (OpenImageFile on a file on disk):
// for each, the time one open takes ("_ms") and the most memory allocated at once during it
// above what was allocated before ("_peak_mib", every malloc of the program counted). The
// files are small; read as their headers claim they would cost gigabytes or seconds:
//   png_text_chunks   120 zTXt chunks of just under 8 MiB of text each, a 1 x 1 picture
//   png_claims        a 41-byte file whose tEXt chunk claims 1 GiB
//   png_stream_runs_on a 2000 x 2000 gray picture whose stream goes on to 1 GiB of zeros
//   png_stream_plain  the same picture with a normal stream, for comparison
//   bmp_size_image    a 78-byte 4 x 2 BMP claiming an image size of 250 MiB
#include "base/Messages.h"
#include "image/PackedDib.h"
#include "image/PngOpen.h"
#include "tests/bench/ratio.h"

#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// ---- Every allocation of the program counted (glibc's own allocator underneath) ----

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<int64_t> s_live{0};
std::atomic<int64_t> s_peak{0};

void Count(int64_t delta) {
    const int64_t now = s_live.fetch_add(delta, std::memory_order_relaxed) + delta;
    int64_t peak = s_peak.load(std::memory_order_relaxed);
    while (now > peak && !s_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    if (p) Count(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}
void* calloc(size_t count, size_t n) {
    void* p = __libc_calloc(count, n);
    if (p) Count(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}
void* realloc(void* old, size_t n) {
    const int64_t before = old ? static_cast<int64_t>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, n);
    if (p) Count(static_cast<int64_t>(malloc_usable_size(p)) - before);
    else if (n == 0 && old) Count(-before);
    return p;
}
void free(void* p) {
    if (p) Count(-static_cast<int64_t>(malloc_usable_size(p)));
    __libc_free(p);
}
}

namespace {

using Bytes = std::vector<uint8_t>;

void PutBe32(Bytes* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(Bytes* png, const char* type, const uint8_t* data, size_t size) {
    PutBe32(png, static_cast<uint32_t>(size));
    const size_t from = png->size();
    png->insert(png->end(), type, type + 4);
    png->insert(png->end(), data, data + size);
    PutBe32(png, static_cast<uint32_t>(crc32(0, png->data() + from, static_cast<uInt>(size + 4))));
}
void Chunk(Bytes* png, const char* type, const Bytes& data) { Chunk(png, type, data.data(), data.size()); }

Bytes Start(uint32_t width, uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBe32(&ihdr, width);
    PutBe32(&ihdr, height);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});  // 8-bit gray
    Chunk(&png, "IHDR", ihdr);
    return png;
}

// Deflates count zero bytes after the given bytes into out, in pieces (no gigabyte buffer).
void DeflateInto(z_stream* z, const uint8_t* data, size_t size, int flush, Bytes* out) {
    uint8_t buffer[1 << 16];
    z->next_in = const_cast<Bytef*>(data);
    z->avail_in = static_cast<uInt>(size);
    do {
        z->next_out = buffer;
        z->avail_out = sizeof buffer;
        deflate(z, flush);
        out->insert(out->end(), buffer, buffer + (sizeof buffer - z->avail_out));
    } while (z->avail_out == 0);
}

Bytes TextChunks() {
    const std::vector<uint8_t> text(8u * 1024 * 1024 - 4096, 'a');
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    Bytes body = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    Bytes z(size);
    compress2(z.data(), &size, text.data(), static_cast<uLong>(text.size()), 9);
    body.insert(body.end(), z.begin(), z.begin() + size);
    Bytes png = Start(1, 1);
    for (int i = 0; i < 120; ++i) Chunk(&png, "zTXt", body);
    const uint8_t row[2] = {0, 0x5A};
    Bytes idat(compressBound(2));
    uLongf idatSize = idat.size();
    compress(idat.data(), &idatSize, row, 2);
    idat.resize(idatSize);
    Chunk(&png, "IDAT", idat);
    Chunk(&png, "IEND", {});
    return png;
}

Bytes Claims() {
    Bytes png = Start(1, 1);
    PutBe32(&png, 1u << 30);
    png.insert(png.end(), {'t', 'E', 'X', 't'});
    return png;
}

Bytes Stream(size_t trailing) {
    constexpr uint32_t kSide = 2000;
    Bytes raw;
    raw.reserve(static_cast<size_t>(kSide + 1) * kSide);
    for (uint32_t y = 0; y < kSide; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < kSide; ++x) raw.push_back(static_cast<uint8_t>((x / 40 + y / 25) * 37));
    }
    z_stream z = {};
    deflateInit(&z, 6);
    Bytes compressed;
    DeflateInto(&z, raw.data(), raw.size(), trailing ? Z_NO_FLUSH : Z_FINISH, &compressed);
    if (trailing) {
        const Bytes zeros(1u << 20, 0);
        for (size_t done = 0; done < trailing; done += zeros.size())
            DeflateInto(&z, zeros.data(), zeros.size(), Z_NO_FLUSH, &compressed);
        DeflateInto(&z, nullptr, 0, Z_FINISH, &compressed);
    }
    deflateEnd(&z);
    Bytes png = Start(kSide, kSide);
    for (size_t at = 0; at < compressed.size(); at += 1u << 16)
        Chunk(&png, "IDAT", compressed.data() + at, std::min<size_t>(1u << 16, compressed.size() - at));
    Chunk(&png, "IEND", {});
    return png;
}

Bytes BmpSizeImage() {
    Bytes bmp(78, 0);
    auto put32 = [&bmp](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, 78);
    put32(10, 54);
    put32(14, 40);
    put32(18, 4);
    put32(22, 2);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, 250u << 20);  // biSizeImage
    for (size_t i = 54; i < 78; ++i) bmp[i] = static_cast<uint8_t>(i * 7);
    return bmp;
}

int QuietSink(const MessageRequest&) { return IDOK; }

struct Cost {
    double ms;
    double peakMib;
};

// One open of the file made by make, written to a temporary file first.
template <class Make>
Cost Open(const char* name, Make make) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    {
        const Bytes bytes = make();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) std::abort();
    }
    const MessageSink previous = SetMessageSink(&QuietSink);
    const int64_t before = s_live.load();
    s_peak.store(before);
    const double seconds = bench::TimeOnce([&] { CDibBlock block = OpenImageFile(path); });
    const int64_t peak = s_peak.load();
    SetMessageSink(previous);
    std::remove(path.c_str());
    return Cost{seconds * 1000.0, static_cast<double>(peak - before) / (1024.0 * 1024.0)};
}

const Cost& TextChunksCost() {
    static const Cost c = Open("tessary_bench_text.png", TextChunks);
    return c;
}
const Cost& ClaimsCost() {
    static const Cost c = Open("tessary_bench_claims.png", Claims);
    return c;
}
const Cost& StreamCost() {
    static const Cost c = Open("tessary_bench_stream.png", [] { return Stream(size_t{1} << 30); });
    return c;
}
const Cost& PlainCost() {
    static const Cost c = Open("tessary_bench_plain.png", [] { return Stream(0); });
    return c;
}
const Cost& BmpCost() {
    static const Cost c = Open("tessary_bench_size_image.bmp", BmpSizeImage);
    return c;
}

}  // namespace

TESSARY_RATIO("open_png_text_chunks_ms", [] { return TextChunksCost().ms; });
TESSARY_RATIO("open_png_text_chunks_peak_mib", [] { return TextChunksCost().peakMib; });
TESSARY_RATIO("open_png_claims_ms", [] { return ClaimsCost().ms; });
TESSARY_RATIO("open_png_claims_peak_mib", [] { return ClaimsCost().peakMib; });
TESSARY_RATIO("open_png_stream_runs_on_ms", [] { return StreamCost().ms; });
TESSARY_RATIO("open_png_stream_runs_on_peak_mib", [] { return StreamCost().peakMib; });
TESSARY_RATIO("open_png_stream_plain_ms", [] { return PlainCost().ms; });
TESSARY_RATIO("open_png_stream_plain_peak_mib", [] { return PlainCost().peakMib; });
TESSARY_RATIO("open_bmp_size_image_ms", [] { return BmpCost().ms; });
TESSARY_RATIO("open_bmp_size_image_peak_mib", [] { return BmpCost().peakMib; });
