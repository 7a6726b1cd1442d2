// PNG reader: every colour type and depth, interlaced or not, becomes the packed image an
// opened BMP gives (indices kept for palette and gray pictures, 24 bits otherwise), with
// transparency on white and 16-bit channels reduced; our own writer's files come back exactly;
// bad files are refused with a clear message.
#include "image/PngOpen.h"

#include "image/Png.h"
#include "tests/unit/dib_fixtures.h"
#include "tests/unit/png_fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>

namespace {

using namespace pngtest;

// A PNG made by libpng's writer from rows of raw samples (as PNG stores them, top row first).
struct PngKind {
    // The defaults describe a 5 x 3 RGB file of depth 8 without interlacing, so a case sets just
    // the fields in which it differs.
    int width = 5, height = 3, depth = 8, type = PNG_COLOR_TYPE_RGB;
    bool interlace = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;  // tRNS of a palette PNG
    // A key of -1 means that MakePng writes no tRNS chunk. Keys are raw samples at the file's own
    // depth, so a 16-bit key goes up to 65535.
    int grayKey = -1;                    // tRNS of a gray PNG
    int rgbKey[3] = {-1, -1, -1};        // tRNS of an RGB PNG
};

// libpng's write callback: the pointer given to png_set_write_fn comes back here as the vector
// that grows by each piece, so the file is built in memory in the order libpng emits it.
void AppendToVector(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// The rows must match the size, depth and type in s, since libpng is handed bare pointers without
// lengths. A libpng error jumps back to the setjmp below, which records a test failure and returns
// an empty vector.
Bytes MakePng(const PngKind& s, const std::vector<Bytes>& rows) {
    Bytes out;
    std::vector<png_bytep> pointers;  // before setjmp: a longjmp skips destructors
    // png_write_image takes pointers to non-const bytes, though it only reads the rows. The
    // pointers lead into the caller's vectors, which stay alive for the whole call.
    for (const Bytes& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 on the direct call and nonzero after a libpng error. png and info were set
    // before it and do not change afterwards, so both still hold valid values when the error
    // branch destroys them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test file";
        return {};
    }
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.type,
                 s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette is set before its alpha values, and both before png_write_info, which is the
    // call that writes these chunks out ahead of the pixels.
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.paletteAlpha.empty())
        png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
    // For gray and RGB files tRNS holds one colour rather than a list of alphas, so the array is
    // null, its count 0, and the colour goes in through key.
    png_color_16 key = {};
    if (s.grayKey >= 0) {
        key.gray = static_cast<png_uint_16>(s.grayKey);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (s.rgbKey[0] >= 0) {
        key.red = static_cast<png_uint_16>(s.rgbKey[0]);
        key.green = static_cast<png_uint_16>(s.rgbKey[1]);
        key.blue = static_cast<png_uint_16>(s.rgbKey[2]);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // PNG stores 16-bit samples high byte first, while RowsFor puts the low byte first. The swap
    // is set after the header chunks are written and before the first row; without it 0x2329 would
    // be stored as 0x2923.
    if (s.depth == 16) png_set_swap(png);  // our rows hold 16-bit samples little-endian
    // This call also runs the seven Adam7 passes when the header asks for interlacing, so the same
    // full rows serve both layouts.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The decoded block as header, table and a pixel getter.
struct Opened {
    // Owns the memory that header points into, so header is usable only while this object lives.
    CDibBlock block;
    const BITMAPINFOHEADER* header = nullptr;
    // Takes over the block and keeps it locked for the lifetime of the object. An empty block,
    // which is what a refused file gives, leaves header null; tests check that before they call
    // At.
    explicit Opened(CDibBlock b) : block(std::move(b)) {
        if (block) header = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
    }
    // The body of a destructor runs before its members are destroyed, so the block is unlocked
    // while it still exists.
    ~Opened() {
        if (header) DibUnlock(block.Get());
    }
    // Reads pixel (x, y) counted from the top. Rows are taken as bottom-up, which ExpectPackedForm
    // confirms by asking for a positive height: with height 7, y = 0 is stored row 6.
    Rgb At(int x, int y) const {
        const DWORD stride = DibRowBytes(header->biWidth, header->biBitCount);
        const BYTE* row = DibBits(header) + static_cast<size_t>(header->biHeight - 1 - y) * stride;
        // A 24-bit pixel is stored blue, green, red, so the bytes are taken in reverse; it has no
        // table to go through.
        if (header->biBitCount == 24) return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
        unsigned index = 0;
        switch (header->biBitCount) {
        // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted down by 5. With
        // 4 bits the even x has the high half of the byte.
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: index = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4; break;
        default: index = row[x]; break;
        }
        // The colour table starts right behind the 40-byte header; ExpectPackedForm checks that
        // biSize is 40.
        const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + 40);
        return {table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue};
    }
};

// A refused file gives an Opened with a null header, and the decoder's explanation lands in reason
// when the caller passes one.
Opened Decode(const Bytes& png, std::string* reason = nullptr) { return Opened(DecodePng(png.data(), png.size(), reason)); }

// The packed image must be one the rest of the program takes as it takes an opened BMP.
void ExpectPackedForm(const Opened& o, int width, int height, int bits, bool fromPng = true) {
    // A fatal assertion leaves only this helper, not the test that called it, so callers that go
    // on to read pixels test header themselves.
    ASSERT_NE(o.header, nullptr);
    EXPECT_EQ(o.header->biSize, 40u);
    EXPECT_EQ(o.header->biWidth, width);
    EXPECT_EQ(o.header->biHeight, height);
    EXPECT_EQ(o.header->biPlanes, 1);
    EXPECT_EQ(o.header->biBitCount, bits);
    EXPECT_EQ(o.header->biCompression, 0u);
    DWORD total = 0;
    ASSERT_TRUE(DibTotalSizeChecked(o.header, &total));
    // The block may be larger than the image needs but not smaller: the header, the table and the
    // rows computed from the header must fit in it.
    EXPECT_GE(DibBlockSize(o.block.Get()), total);
    // biSizeImage is demanded only of images decoded from PNG; the BMP case passes false and is
    // not held to it.
    if (fromPng) {
        EXPECT_EQ(o.header->biSizeImage, DibRowBytes(width, static_cast<WORD>(bits)) * static_cast<DWORD>(height));
    }
}

TEST(PngOpen, OurOwnFilesComeBackPixelForPixel) {
    // 16 and 32 bits are written as 24-bit RGB and read back as such.
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        for (bool big : {false, true}) {
            // Both widths are odd, so rows below 32 bits end in padding: 13 pixels of 24 bits take
            // 39 bytes in a row of 40, and 121 take 363 in a row of 364.
            const int w = big ? 121 : 13, h = big ? 77 : 7;
            PngMemorySink sink;
            const Bytes dib = MakeDib(w, h, bits);
            ASSERT_EQ(EncodePngDib(Header(dib), static_cast<DWORD>(dib.size()), sink), PngWriteResult::Written);
            const Opened o = Decode(sink.m_bytes);
            ExpectPackedForm(o, w, h, bits <= 8 ? bits : 24);
            // ExpectPackedForm has already reported the null header; going on would read through
            // it in At.
            if (!o.header) continue;
            int wrong = 0;
            // Mismatches are counted, so a broken depth gives one failure with a number instead of
            // one for each of up to 9317 pixels.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) wrong += !(o.At(x, y) == ColourAt(x, y, bits));
            EXPECT_EQ(wrong, 0);
        }
    }
}

struct KindCase {
    const char* name;
    PngKind kind;
    // Depth of the block the reader must return, which can differ from the depth in the file: gray
    // of depth 2 is expected at 8 bits.
    int bits;  // of the packed image
};

// Raw rows for a kind of PNG: channel values from a pattern, packed as PNG packs them.
std::vector<Bytes> RowsFor(const PngKind& s) {
    // Samples per pixel. Palette and plain gray have one, and Expected repeats this rule to find
    // the same samples again.
    const int channels = s.type == PNG_COLOR_TYPE_RGB ? 3 : s.type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : s.type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    std::vector<Bytes> rows;
    const int max = (1 << s.depth) - 1;
    for (int y = 0; y < s.height; ++y) {
        // Rows are rounded up to whole bytes and start at zero, because the packing below ORs bits
        // in. Eleven pixels of depth 1 take 2 bytes, and of 16-bit RGB 66.
        Bytes row(static_cast<size_t>((s.width * channels * s.depth + 7) / 8), 0);
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < channels; ++c) {
                int v = (x * 7 + y * 3 + c * 5) % (max + 1);
                // An index must name an existing palette entry, so it is wrapped to the palette's
                // size, for example to 0..199 for the 200-colour one.
                if (s.type == PNG_COLOR_TYPE_PALETTE) v %= static_cast<int>(s.palette.size());
                const size_t sample = static_cast<size_t>(x) * channels + c;
                if (s.depth == 16) {
                    // Replaces the small pattern above with one that uses both bytes, so that the
                    // low byte matters when 16 bits are reduced to 8. It is stored low byte first,
                    // which MakePng's swap relies on.
                    v = (x * 9001 + y * 3001 + c * 12345) & 0xFFFF;
                    row[sample * 2] = static_cast<BYTE>(v);
                    row[sample * 2 + 1] = static_cast<BYTE>(v >> 8);
                } else if (s.depth == 8) {
                    // The factor 37 spreads direct colours over the whole range. Palette indices
                    // stay as they are, since multiplying could carry them past the end of the
                    // palette.
                    row[sample] = static_cast<BYTE>(s.type == PNG_COLOR_TYPE_PALETTE ? v : v * 37 % 256);
                } else {
                    // PNG fills a byte from its high end. Sample 5 at depth 2 starts at bit 10,
                    // which is byte 1 and bit 2 within it, so the value moves left by 8 - 2 - 2 =
                    // 4.
                    const size_t bit = sample * s.depth;
                    row[bit / 8] |= static_cast<BYTE>(v << (8 - s.depth - bit % 8));
                }
            }
        rows.push_back(row);
    }
    return rows;
}

// What a viewer shows for pixel (x, y) of RowsFor's picture, transparency on white.
Rgb Expected(const PngKind& s, const std::vector<Bytes>& rows, int x, int y) {
    // Works from the raw rows alone and never calls the reader under test, so a decoding error
    // cannot hide in the expected value.
    const int channels = s.type == PNG_COLOR_TYPE_RGB ? 3 : s.type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : s.type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    auto sample = [&](int c) -> int {  // scaled to 0..255
        const size_t i = static_cast<size_t>(x) * channels + c;
        if (s.depth == 16) {
            const int v = rows[y][i * 2] | rows[y][i * 2 + 1] << 8;
            // Rounds to the nearest level instead of dropping the low byte: 128 gives 0, 129 gives
            // 1 and 65535 gives 255.
            return (v * 255 + 32895) >> 16;  // libpng's scaling of 16 to 8 bits
        }
        if (s.depth == 8) return rows[y][i];
        const size_t bit = i * s.depth;
        const int v = (rows[y][bit / 8] >> (8 - s.depth - bit % 8)) & ((1 << s.depth) - 1);
        // Gray levels are stretched to the full range, so depth 2 gives 0, 85, 170 and 255. A
        // palette sample is an index and must not be scaled.
        return s.type == PNG_COLOR_TYPE_PALETTE ? v : v * 255 / ((1 << s.depth) - 1);
    };
    // The unscaled sample, for comparison with a tRNS key. Several 16-bit levels share one 8-bit
    // level, so comparing scaled values would turn pixels white that are not transparent.
    auto raw = [&](int c) {
        const size_t i = static_cast<size_t>(x) * channels + c;
        if (s.depth == 16) return rows[y][i * 2] | rows[y][i * 2 + 1] << 8;
        if (s.depth == 8) return int(rows[y][i]);
        const size_t bit = i * s.depth;
        return (rows[y][bit / 8] >> (8 - s.depth - bit % 8)) & ((1 << s.depth) - 1);
    };
    // Blends v over white with rounding. For v = 100 and a = 128 the sum is 12800 + 32385 + 127 =
    // 45312, and dividing by 255 gives 177. Alpha 0 gives 255, and alpha 255 gives v itself.
    auto onWhite = [](int v, int a) { return (v * a + 255 * (255 - a) + 127) / 255; };
    switch (s.type) {
    case PNG_COLOR_TYPE_PALETTE: {
        const int i = sample(0);
        // tRNS may be shorter than the palette; entries past its end are opaque.
        const int a = i < static_cast<int>(s.paletteAlpha.size()) ? s.paletteAlpha[i] : 255;
        return {onWhite(s.palette[i].red, a), onWhite(s.palette[i].green, a), onWhite(s.palette[i].blue, a)};
    }
    case PNG_COLOR_TYPE_GRAY: {
        if (s.grayKey >= 0 && raw(0) == s.grayKey) return {255, 255, 255};
        const int v = sample(0);
        return {v, v, v};
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
        const int v = onWhite(sample(0), sample(1));
        return {v, v, v};
    }
    case PNG_COLOR_TYPE_RGB:
        // A pixel is transparent only when all three channels equal the key; a match in one or two
        // leaves the colour alone.
        if (s.rgbKey[0] >= 0 && raw(0) == s.rgbKey[0] && raw(1) == s.rgbKey[1] && raw(2) == s.rgbKey[2])
            return {255, 255, 255};
        return {sample(0), sample(1), sample(2)};
    // Here the type is RGB with alpha, the one kind in these tests without a case of its own.
    default: {
        const int a = sample(3);
        return {onWhite(sample(0), a), onWhite(sample(1), a), onWhite(sample(2), a)};
    }
    }
}

std::vector<png_color> Palette(int n) {
    std::vector<png_color> p;
    // The casts wrap values outside a byte: green for i = 29 is 255 - 261 = -6, stored as 250.
    // Large palettes are therefore valid too.
    for (int i = 0; i < n; ++i)
        p.push_back(png_color{static_cast<png_byte>(i * 40 % 256), static_cast<png_byte>(255 - i * 9),
                              static_cast<png_byte>(i * 77 % 256)});
    return p;
}

// Builds 19 plain cases and then an interlaced copy of each, 38 in all. The 11 x 9 size gives rows
// that end inside a byte at depths 1, 2 and 4, and is large enough for every Adam7 pass to hold
// pixels.
std::vector<KindCase> Kinds() {
    std::vector<KindCase> cases;
    auto add = [&](const char* name, PngKind s, int bits) { cases.push_back({name, s, bits}); };
    PngKind s;
    s.width = 11;
    s.height = 9;
    for (int d : {1, 2, 4, 8}) {
        PngKind g = s;
        g.type = PNG_COLOR_TYPE_GRAY;
        g.depth = d;
        // The packed image has no 2-bit form, so depth 2 is expected at 8 bits while 1, 4 and 8
        // keep their own depth.
        add("gray", g, d == 2 ? 8 : d);
        PngKind p = g;
        p.type = PNG_COLOR_TYPE_PALETTE;
        // At depth 8 the palette has 200 colours instead of 256, which checks that the reader
        // still returns a full table.
        p.palette = Palette(1 << d > 200 ? 200 : 1 << d);
        add("palette", p, d == 2 ? 8 : d);
    }
    PngKind g16 = s;
    g16.type = PNG_COLOR_TYPE_GRAY;
    g16.depth = 16;
    add("gray 16", g16, 8);
    PngKind gk = s;
    gk.type = PNG_COLOR_TYPE_GRAY;
    // Only pixel (0, 0) has level 0 here. The result stays at 8 bits, because each level has its
    // own table entry and the transparent one can simply be white.
    gk.grayKey = 0;
    add("gray with a transparent level", gk, 8);
    PngKind gk16 = g16;
    // The key is 21003, which would show as gray 82. Other 16-bit levels reduce to 82 as well, so
    // a table of 8-bit levels could not make this one alone white, and 24 bits are expected.
    gk16.grayKey = 9001 * 2 + 3001;  // pixel (2, 1)
    add("gray 16 with a transparent level", gk16, 24);
    PngKind pa = s;
    pa.type = PNG_COLOR_TYPE_PALETTE;
    pa.palette = Palette(256);
    // Indices 0, 1, 2 and 4 are partly or fully transparent, index 3 is opaque by its value, and
    // those from 5 up are opaque because the list ends.
    pa.paletteAlpha = {0, 64, 128, 255, 200};
    add("palette with alpha", pa, 8);
    PngKind ga = s;
    ga.type = PNG_COLOR_TYPE_GRAY_ALPHA;
    add("gray and alpha", ga, 24);
    PngKind ga16 = ga;
    ga16.depth = 16;
    add("gray and alpha 16", ga16, 24);
    PngKind rgb = s;
    add("RGB", rgb, 24);
    PngKind rgbk = rgb;
    // The key is (0, 185, 114), the three channel values that RowsFor gives this pixel.
    rgbk.rgbKey[0] = 0;
    rgbk.rgbKey[1] = 5 * 37 % 256;
    rgbk.rgbKey[2] = 10 * 37 % 256;  // pixel (0, 0)
    add("RGB with a transparent colour", rgbk, 24);
    PngKind rgb16 = rgb;
    rgb16.depth = 16;
    add("RGB 16", rgb16, 24);
    PngKind rgba = rgb;
    rgba.type = PNG_COLOR_TYPE_RGB_ALPHA;
    add("RGBA", rgba, 24);
    PngKind rgba16 = rgba;
    rgba16.depth = 16;
    add("RGBA 16", rgba16, 24);
    // The count is taken before the loop, which appends to the same vector and would otherwise
    // never end. Each case is copied first, as push_back may move the elements.
    const size_t plain = cases.size();
    for (size_t i = 0; i < plain; ++i) {
        KindCase c = cases[i];
        c.kind.interlace = true;
        cases.push_back(c);
    }
    return cases;
}

TEST(PngOpen, EveryKindBecomesThePackedFormWithTheColoursAViewerShows) {
    for (const KindCase& c : Kinds()) {
        SCOPED_TRACE(testing::Message() << c.name << ", depth " << c.kind.depth
                                        << (c.kind.interlace ? ", interlaced" : ""));
        // The same rows feed the file and the expected colours, so the two sides differ only by
        // what the encoder and reader do.
        const std::vector<Bytes> rows = RowsFor(c.kind);
        const Bytes png = MakePng(c.kind, rows);
        std::string reason;
        const Opened o = Decode(png, &reason);
        ASSERT_NE(o.header, nullptr) << reason;
        ExpectPackedForm(o, c.kind.width, c.kind.height, c.bits);
        if (c.bits <= 8) {
            // This holds for the 200-colour palette as well: the packed image must carry 256
            // entries.
            EXPECT_EQ(DibColorCount(o.header), 1 << c.bits) << "a full colour table";
        }
        // Composition on white is libpng's for full alpha channels: within one step.
        const int tolerance = (c.kind.type & PNG_COLOR_MASK_ALPHA) ? 1 : 0;
        int wrong = 0;
        for (int y = 0; y < c.kind.height; ++y)
            for (int x = 0; x < c.kind.width; ++x) {
                const Rgb got = o.At(x, y), want = Expected(c.kind, rows, x, y);
                if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                    std::abs(got.b - want.b) > tolerance) {
                    // Only the first three wrong pixels of a kind are printed in detail; the count
                    // after the loops covers the rest.
                    if (wrong++ < 3) {
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << got.r << " " << got.g << " " << got.b
                                      << " instead of " << want.r << " " << want.g << " " << want.b;
                    }
                }
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngOpen, ClearAndOpaquePixelsOnWhite) {
    // 2 x 1 RGBA: a red pixel fully clear, a blue one fully opaque.
    PngKind s;
    s.width = 2;
    s.height = 1;
    s.type = PNG_COLOR_TYPE_RGB_ALPHA;
    // The two ends of the alpha range are compared exactly, without the one-step tolerance of the
    // test above: no red may remain at alpha 0, and the blue must be untouched at 255.
    const Opened o = Decode(MakePng(s, {Bytes{255, 0, 0, 0, 0, 0, 255, 255}}));
    ASSERT_NE(o.header, nullptr);
    EXPECT_TRUE(o.At(0, 0) == (Rgb{255, 255, 255}));
    EXPECT_TRUE(o.At(1, 0) == (Rgb{0, 0, 255}));
}

TEST(PngOpen, BadFilesAreRefusedWithAReason) {
    PngMemorySink sink;
    const Bytes dib = MakeDib(40, 30, 24);
    ASSERT_EQ(EncodePngDib(Header(dib), static_cast<DWORD>(dib.size()), sink), PngWriteResult::Written);
    const Bytes good = sink.m_bytes;
    struct BadCase {
        const char* name;
        Bytes bytes;
    };
    std::vector<BadCase> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"signature only", Bytes(good.begin(), good.begin() + 8)});
    // Twenty bytes are the signature, the chunk's length and type, and the width, so the file
    // stops before the height.
    cases.push_back({"cut in the header", Bytes(good.begin(), good.begin() + 20)});
    cases.push_back({"cut in the pixels", Bytes(good.begin(), good.begin() + good.size() / 2)});
    // The end chunk has no data, so it is 12 bytes: length, type and checksum.
    cases.push_back({"no end chunk", Bytes(good.begin(), good.end() - 12)});
    Bytes crc = good;
    // The header chunk's 13 data bytes lie at 16 to 28, and its checksum at 29 to 32.
    crc[29] ^= 1;  // IHDR's checksum
    cases.push_back({"header checksum", crc});
    Bytes data = good;
    data[data.size() - 20] ^= 0x55;  // inside the compressed data
    cases.push_back({"damaged data", data});
    Bytes zero = good;
    std::memset(&zero[16], 0, 4);  // width 0
    cases.push_back({"width 0", zero});
    Bytes wide = good;  // 134 million pixels wide, its checksum right: refused before any row buffer
    const uint8_t width[4] = {0x08, 0x00, 0x00, 0x05};
    std::memcpy(&wide[16], width, 4);
    // A chunk's checksum covers its type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12. It is stored high byte first, so the changed width is the only thing left to
    // refuse.
    const uLong sum = crc32(0, &wide[12], 17);
    for (int i = 0; i < 4; ++i) wide[29 + i] = static_cast<uint8_t>(sum >> (24 - 8 * i));
    cases.push_back({"wider than any screen", wide});
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        // The number of live blocks must be the same after a refusal, which shows that a block
        // allocated before the error was found is released again.
        const long before = DibLiveBlocks();
        EXPECT_FALSE(DecodePng(c.bytes.data(), c.bytes.size(), &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(DibLiveBlocks(), before) << "a block was left behind";
    }
}

TEST(PngOpen, APictureLargerThanTheCapIsRefusedBeforeAnyPixelIsRead) {
    PngKind s;
    s.width = 3000;
    s.height = 2000;
    s.type = PNG_COLOR_TYPE_GRAY;
    // One gray level throughout compresses to a small file, so the refusal has to come from the
    // size of the picture and not of the file.
    const std::vector<Bytes> rows(2000, Bytes(3000, 7));
    const Bytes png = MakePng(s, rows);
    std::string reason;
    // At 8 bits the pixels need 6,000,000 bytes: above the cap of 1,048,576 here and below the
    // 8,388,608 of the second call, which must succeed with the same file.
    EXPECT_FALSE(DecodePng(png.data(), png.size(), &reason, 1u << 20));
    EXPECT_EQ(reason, "the picture is too large");
    EXPECT_TRUE(DecodePng(png.data(), png.size(), &reason, 8u << 20));
}

// Where each chunk of a PNG lies: its type and the offsets of its length field and its end.
struct ChunkAt {
    std::string type;
    size_t start, end;  // [start, end): length, type, data and checksum
};

// Walks from the end of the 8-byte signature, stepping over 12 bytes plus the data of each chunk.
// Lengths are used as stored, so this is for undamaged files; the caller checks that the last
// chunk ends where the file does.
std::vector<ChunkAt> ChunksOf(const Bytes& png) {
    std::vector<ChunkAt> chunks;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = static_cast<size_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8), at, at + 12 + length});
        at += 12 + length;
    }
    return chunks;
}

// Every single-bit change of a small file: a damaged critical chunk (its length, type, data or
// checksum, the last image-data chunk and the end chunk included) refuses the file with the
// reason the library gives a damaged checksum; a damaged checksum of an optional chunk only
// drops that chunk; and no variant opens with other pixels than the file's.
TEST(PngOpen, EveryFlippedBitOfACriticalChunkIsRefusedAndNoneOpensWithWrongPixels) {
    PngKind s;
    s.width = 64;
    s.height = 48;
    std::vector<Bytes> rows;
    for (int y = 0; y < s.height; ++y) {
        Bytes row;
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < 3; ++c) row.push_back(static_cast<uint8_t>(x * 7 + y * 13 + c * 71 + (x * y) % 5));
        rows.push_back(row);
    }
    Bytes made = MakePng(s, rows);
    // An optional text chunk before the pixels.
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'};
    // The length counts the data alone, 10 bytes here, and fits in the lowest of its four
    // big-endian bytes.
    Bytes chunk = {0, 0, 0, static_cast<uint8_t>(text.size()), 't', 'E', 'X', 't'};
    chunk.insert(chunk.end(), text.begin(), text.end());
    const uLong textSum = crc32(0, chunk.data() + 4, static_cast<uInt>(4 + text.size()));
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(textSum >> (24 - 8 * i)));
    const Bytes png = [&] {
        // 33 bytes are the signature (8) and the header chunk (4 + 4 + 13 + 4). The text goes
        // right behind them, as the header chunk must stay first.
        Bytes out(made.begin(), made.begin() + 33);  // signature and header chunk
        out.insert(out.end(), chunk.begin(), chunk.end());
        out.insert(out.end(), made.begin() + 33, made.end());
        return out;
    }();
    const std::vector<ChunkAt> chunks = ChunksOf(png);
    ASSERT_EQ(4u, chunks.size());
    ASSERT_EQ("IHDR", chunks[0].type);
    ASSERT_EQ("tEXt", chunks[1].type);
    // With a single image-data chunk the loop below reaches every bit of the pixel data, and that
    // chunk is also the last one before the end chunk.
    ASSERT_EQ("IDAT", chunks[2].type) << "one image-data chunk";
    ASSERT_EQ("IEND", chunks[3].type);
    ASSERT_EQ(png.size(), chunks[3].end);
    {
        // The unchanged file has to open first; otherwise the refusals below would prove nothing
        // about the flipped bits.
        const Opened whole = Decode(png);
        ExpectPackedForm(whole, 64, 48, 24);
    }

    int opened = 0, refused = 0;
    for (size_t byte = 0; byte < png.size(); ++byte) {
        // Stays null for bytes 0 to 7, the signature, which belongs to no chunk.
        const ChunkAt* in = nullptr;
        for (const ChunkAt& c : chunks)
            if (byte >= c.start && byte < c.end) in = &c;
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE("byte " + std::to_string(byte) + " bit " + std::to_string(bit) +
                         (in ? " in " + in->type : " of the signature"));
            Bytes damaged = png;
            damaged[byte] ^= static_cast<uint8_t>(1 << bit);
            std::string reason;
            const long before = DibLiveBlocks();
            const Opened o = Decode(damaged, &reason);
            if (!o.header) {
                ++refused;
                EXPECT_FALSE(reason.empty());
                EXPECT_EQ(DibLiveBlocks(), before) << "a block was left behind";
            } else {
                ++opened;
                ExpectPackedForm(o, 64, 48, 24);
                int wrong = 0;
                for (int y = 0; y < s.height; ++y)
                    for (int x = 0; x < s.width; ++x) {
                        const Rgb want = {rows[y][3 * x], rows[y][3 * x + 1], rows[y][3 * x + 2]};
                        if (!(want == o.At(x, y))) ++wrong;
                    }
                EXPECT_EQ(0, wrong) << "pixels unlike the file's";
            }
            // The signature counts as critical too: a file without it is not a PNG.
            const bool critical = !in || in->type != "tEXt";
            if (critical) {
                // From the eighth byte on lie the text chunk's data and checksum, where damage
                // must not cost the picture. A change in its length or type may go either way,
                // since a flipped case bit can turn an optional type into a critical one; if such
                // a file opens, its pixels are still compared.
                EXPECT_EQ(nullptr, o.header) << "a damaged critical chunk must refuse the file";
            } else if (byte >= in->start + 8) {
                EXPECT_NE(nullptr, o.header) << "a damaged optional chunk is skipped: " << reason;
            }
            // The checksum itself damaged: the reason a damaged checksum has always had.
            if (in && in->type != "tEXt" && byte >= in->end - 4) {
                // The last four bytes of a chunk are its checksum, so the whole message is fixed,
                // for example IDAT: CRC error.
                EXPECT_EQ(in->type + ": CRC error", reason);
            }
        }
    }
    EXPECT_EQ(static_cast<int>(png.size()) * 8, opened + refused);
}

std::string TempPath(const std::string& name) {
    // The process id keeps test processes that run at the same time from using each other's files.
    return testing::TempDir() + "tessary_pngopen_" + std::to_string(getpid()) + "_" + name;
}

TEST(PngOpen, TheOpenCommandsReaderTakesPngByItsSignatureAndBmpOtherwise) {
    dibtest::MessageLog log;
    PngMemorySink sink;
    const Bytes dib = MakeDib(6, 4, 8);
    ASSERT_EQ(EncodePngDib(Header(dib), static_cast<DWORD>(dib.size()), sink), PngWriteResult::Written);
    // Both names carry the other format's extension, so a reader that went by the name would fail
    // on each. Every file is written in a block of its own, which closes and flushes the stream
    // before the file is opened for reading.
    const std::string png = TempPath("a.bmp");  // the name does not decide
    { std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(sink.m_bytes.data()), sink.m_bytes.size()); }
    {
        const Opened o(OpenImageFile(png));
        ExpectPackedForm(o, 6, 4, 8);
    }
    dibtest::BmpLayout layout;
    const Bytes bmpBytes = dibtest::MakeBmp(layout);
    const std::string bmp = TempPath("b.png");
    { std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(bmpBytes.data()), bmpBytes.size()); }
    {
        const Opened o(OpenImageFile(bmp));
        // The BMP comes back through the same call and must have the same packed form, apart from
        // biSizeImage.
        ExpectPackedForm(o, layout.width, layout.height, 24, false);
    }
    // Neither successful opening may show a message, and the count of one further down depends on
    // this.
    EXPECT_TRUE(log.Texts().empty());

    // A damaged PNG: the reader's message with the library's reason, and no image.
    Bytes bad = sink.m_bytes;
    bad.resize(bad.size() / 2);
    { std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), bad.size()); }
    EXPECT_FALSE(OpenImageFile(png));
    ASSERT_EQ(log.Texts().size(), 1u);
    // rfind from position 0 finds the text only at the very start, so this checks the beginning of
    // the message and leaves the library's own wording after it open.
    EXPECT_EQ(log.Texts()[0].rfind(std::string(kPngInvalidText) + ":\n", 0), 0u) << log.Texts()[0];
    EXPECT_EQ(dibtest::MessageLog::Entries()[0].owner, MessageOwner::App);

    // A file that is not there: its path, as the BMP reader says it.
    const std::string missing = TempPath("missing.png");
    // The PNG reader is called directly, since a file that does not exist has no signature by
    // which to choose it.
    EXPECT_FALSE(OpenPngFile(missing));
    EXPECT_EQ(log.Texts().back(), missing);
    std::remove(png.c_str());
    std::remove(bmp.c_str());
}

}  // namespace
