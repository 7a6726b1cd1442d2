// GIF encoder against independent decoders (stb_image and giflib), the shape of its code stream
// when the string table fills, and the absence of per-pixel allocations.
#include "image/Gif.h"
#include "tests/unit/gif_test_files.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "stb_image.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The two branches define the same macro because AddressSanitizer announces itself differently:
// through a predefined macro here, or through __has_feature below. The second test is nested,
// since a preprocessor without __has_feature could not parse the call even behind a defined()
// check.
#define TESSARY_HAVE_MALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARY_HAVE_MALLOC_HOOKS 1
#endif
#endif

#ifdef TESSARY_HAVE_MALLOC_HOOKS
// Declared by hand, so the signature must match the sanitizer runtime's own. A result of 0 means
// the hooks were not installed.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

using namespace gif_test;


// Repeatable noise: the same seed gives the same picture on every run. nColors must be 1 to 256,
// as it is a divisor and the result has to fit a byte. With seed 1 the first state is 1015568748,
// whose upper half is 15496, so with 256 colours the first pixel is 136.
Picture Noise(int width, int height, int nColors, uint32_t seed) {
    Picture p{width, height, {}};
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (uint8_t& v : p.pixels) {
        seed = seed * 1664525u + 1013904223u;
        // The upper half is used because the low bits of such a generator repeat quickly: bit 0
        // merely alternates, which would turn two-colour noise into a regular pattern.
        v = static_cast<uint8_t>((seed >> 16) % static_cast<uint32_t>(nColors));
    }
    return p;
}

// Like a desktop: flat bands and windows, with rows of small glyphs in a few colours.
Picture Screenshot(int width, int height) {
    Picture p{width, height, {}};
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Below the top band each 300 x 200 tile has one value from 10 to 15: at x 650, y 250
            // it is (2 + 1) % 6 + 10 = 13.
            uint8_t v = static_cast<uint8_t>(y < 24 ? 200 : (x / 300 + y / 200) % 6 + 10);
            if (x > 100 && x < width - 100 && y > 60 && y < height - 60) {
                v = 255;  // a white window
                const int cx = x % 9, cy = y % 18;
                // One hash per 9 x 18 cell, so all pixels of a glyph share its shape bits and its
                // colour.
                const uint32_t glyph = static_cast<uint32_t>(x / 9) * 2654435761u ^ static_cast<uint32_t>(y / 18) * 40503u;
                // The shift is at most 6 * 2 + 11 = 23, within the 32 bits. Columns 7 and 8 and
                // rows 12 to 17 of a cell stay white, as gaps between glyphs and lines.
                if (cy < 12 && cx < 7 && ((glyph >> (cx * 2 + cy)) & 1)) v = static_cast<uint8_t>(glyph % 4);
            }
            p.pixels[static_cast<size_t>(y) * width + x] = v;
        }
    }
    return p;
}

// A palette in which every index has its own colour, so a wrong index shows in RGB too.
std::vector<uint8_t> DistinctPalette(int n) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < n; ++i) {
        rgb.push_back(static_cast<uint8_t>(i));
        rgb.push_back(static_cast<uint8_t>(255 - i));
        // Wraps past 255, for example 40 * 7 = 280 becomes 24; the first two channels alone
        // already tell all 256 indices apart.
        rgb.push_back(static_cast<uint8_t>(i * 7));
    }
    return rgb;
}

// The encoder calls pass no handle, so they work on one current file and must keep this order:
// begin, palette, image, end. An ASSERT that fails leaves only this helper; the calling test goes
// on.
void WriteGif(const std::string& path, const Picture& picture, int nColors) {
    const std::vector<uint8_t> rgb = DistinctPalette(nColors);
    ASSERT_EQ(GifBeginFile(path.c_str(), picture.width, picture.height, nColors, 8), GIF_RESULT_OK);
    for (int i = 0; i < nColors; ++i) GifSetPaletteEntry(i, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    // Set before the image is written, because ReadPixel is handed over without any reference to
    // the picture.
    g_picture = &picture;
    ASSERT_EQ(GifWriteImage(0, 0, picture.width, picture.height, ReadPixel), GIF_RESULT_OK);
    ASSERT_EQ(GifEndFile(), GIF_RESULT_OK);
}

// Compares palette indices, not colours, so it catches a wrong index directly. nColors has to be a
// power of two, since a GIF colour table can only have such a size and ColorCount is compared with
// it.
void ExpectGiflibDecodes(const std::string& path, const Picture& picture, int nColors) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    ASSERT_EQ(gif->ImageCount, 1);
    const SavedImage& image = gif->SavedImages[0];
    EXPECT_EQ(image.ImageDesc.Width, picture.width);
    EXPECT_EQ(image.ImageDesc.Height, picture.height);
    ASSERT_NE(gif->SColorMap, nullptr);
    EXPECT_EQ(gif->SColorMap->ColorCount, nColors);
    const Bytes raster(image.RasterBits, image.RasterBits + picture.pixels.size());
    // EXPECT_TRUE on the comparison keeps a failure from printing the pixel vectors.
    EXPECT_TRUE(raster == picture.pixels) << "giflib's pixels differ";
    DGifCloseFile(gif, &error);
}

// Compares the colours after the palette is applied, so it also checks the palette entries written
// to the file. The pixels must be below nColors, as they index the expected palette.
void ExpectStbDecodes(const std::string& path, const Picture& picture, int nColors) {
    const std::vector<uint8_t> rgb = DistinctPalette(nColors);
    int w = 0, h = 0, n = 0;
    uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, picture.width);
    EXPECT_EQ(h, picture.height);
    size_t wrong = 0;
    // The size test in the condition keeps the loop from reading past the decoded data when the
    // dimensions differ. Mismatches are counted, so a bad picture gives one failure instead of one
    // per channel.
    for (size_t i = 0; i < picture.pixels.size() && w == picture.width && h == picture.height; ++i)
        for (int k = 0; k < 3; ++k) wrong += data[i * 3 + k] != rgb[picture.pixels[i] * 3 + k];
    EXPECT_EQ(wrong, 0u) << "stb_image's colours differ";
    stbi_image_free(data);
}

TEST(GifDecode, PicturesComeBackExactlyFromBothDecoders) {
    struct Case {
        const char* name;
        Picture picture;
        int nColors;
    };
    const Case cases[] = {
        {"noise256", Noise(211, 157, 256, 1), 256},    // fills the string table many times
        {"noise16", Noise(333, 101, 16, 2), 16},
        {"noise2", Noise(517, 263, 2, 3), 2},          // code width 3 up to 12
        {"screenshot", Screenshot(640, 400), 256},     // long runs: strings far longer than a byte
        {"one_pixel", Noise(1, 1, 256, 4), 256},
        {"one_column", Noise(1, 700, 4, 5), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(std::string("decode_") + c.name + ".gif");
        WriteGif(path, c.picture, c.nColors);
        ExpectGiflibDecodes(path, c.picture, c.nColors);
        ExpectStbDecodes(path, c.picture, c.nColors);
        std::remove(path.c_str());
    }
}

TEST(GifDecode, ValuesAboveTheCodeSizeCannotEndTheData) {
    // Four colours: code size 2, clear 4, end 5. A stray 5 must not end the picture.
    Picture picture{7, 3, {5, 0, 1, 6, 3, 2, 7, 4, 5, 5, 1, 0, 2, 3, 255, 1, 2, 3, 0, 1, 2}};
    const std::string path = TempPath("stray.gif");
    WriteGif(path, picture, 4);
    Picture masked = picture;
    // Only the two low bits are expected to survive: 5 becomes 1, 6 becomes 2, and 255 becomes 3.
    for (uint8_t& v : masked.pixels) v &= 3;
    ExpectGiflibDecodes(path, masked, 4);
    std::remove(path.c_str());
}

TEST(GifDecode, PixelsInMemoryGiveTheSameFileAsTheReader) {
    struct Case {
        const char* name;
        Picture picture;
        int nColors;
    };
    const Case cases[] = {
        {"noise256", Noise(203, 177, 256, 11), 256},
        {"noise2", Noise(161, 147, 2, 12), 2},
        {"screenshot", Screenshot(500, 300), 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string viaReader = TempPath("via_reader.gif");
        const std::string viaMemory = TempPath("via_memory.gif");
        WriteGif(viaReader, c.picture, c.nColors);

        // Rows 3 bytes apart more than the width, with junk in between that must not be read.
        const size_t stride = static_cast<size_t>(c.picture.width) + 3;
        // If the padding were encoded as pixels, the rows would shift and the two files would
        // differ.
        Bytes rows(stride * c.picture.height, 0xA5);
        for (int y = 0; y < c.picture.height; ++y)
            std::copy_n(&c.picture.pixels[static_cast<size_t>(y) * c.picture.width], c.picture.width, &rows[y * stride]);
        ASSERT_EQ(GifBeginFile(viaMemory.c_str(), c.picture.width, c.picture.height, c.nColors, 8), GIF_RESULT_OK);
        const std::vector<uint8_t> rgb = DistinctPalette(c.nColors);
        for (int i = 0; i < c.nColors; ++i) GifSetPaletteEntry(i, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
        // The reader's file was written with explicit dimensions, so the byte comparison also
        // checks that -1 for width and height means the whole picture.
        ASSERT_EQ(GifWriteImagePixels(0, 0, -1, -1, rows.data(), stride), GIF_RESULT_OK);
        ASSERT_EQ(GifEndFile(), GIF_RESULT_OK);

        const Bytes a = ReadBytes(viaReader), b = ReadBytes(viaMemory);
        // Keeps two empty or cut-off files from passing as equal.
        EXPECT_GT(a.size(), 800u);
        EXPECT_TRUE(a == b) << "sizes " << a.size() << " and " << b.size();
        std::remove(viaReader.c_str());
        std::remove(viaMemory.c_str());
    }
}

// The codes of a file with one image, read the way a GIF decoder reads them.
struct CodeStream {
    std::vector<int> codes;
    // Runs parallel to codes: widths[i] is the number of bits codes[i] was read with.
    std::vector<int> widths;
    std::vector<int> blockSizes;
};

// codeSizeOffset is the position of the byte holding the LZW code size; the sub-blocks follow it
// directly. They are first joined into one run of bytes, because a code may straddle two blocks,
// and then cut into codes.
CodeStream ReadCodes(const Bytes& file, size_t codeSizeOffset) {
    CodeStream s;
    const int codeSize = file.at(codeSizeOffset);
    Bytes data;
    size_t pos = codeSizeOffset + 1;
    while (file.at(pos) != 0) {
        const int length = file[pos];
        s.blockSizes.push_back(length);
        data.insert(data.end(), file.begin() + pos + 1, file.begin() + pos + 1 + length);
        pos += 1 + length;
    }
    const int clear = 1 << codeSize;
    // next is the table entry the decoder would fill next. Clear and end take the two numbers
    // after the colours, so with code size 8 the entries start at 258 and the first codes have 9
    // bits.
    int width = codeSize + 1, next = clear + 2;
    bool first = true;
    size_t bit = 0;
    while (bit + width <= data.size() * 8) {
        int code = 0;
        // GIF packs codes from the lowest bit up, so the first bit read is the code's lowest.
        for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        s.codes.push_back(code);
        s.widths.push_back(width);
        if (code == clear) {
            width = codeSize + 1;
            next = clear + 2;
            first = true;
            continue;
        }
        // The end code is stored before the loop stops, so a complete stream has it as its last
        // element.
        if (code == clear + 1) break;
        // The first code after a clear has no predecessor to extend and adds no entry. Each later
        // one adds one until the table is full at 4096, and the width grows once next no longer
        // fits, but never beyond 12 bits.
        if (!first) {
            if (next < 4096) ++next;
            if (next == (1 << width) && width < 12) ++width;
        }
        first = false;
    }
    return s;
}

TEST(GifDecode, FullStringTableIsFollowedByATwelveBitClearCode) {
    const Picture picture = Noise(200, 100, 256, 6);
    const std::string path = TempPath("clear.gif");
    WriteGif(path, picture, 256);
    const Bytes file = ReadBytes(path);
    std::remove(path.c_str());

    // 13 bytes of signature and screen descriptor, 256 palette entries of 3 bytes and a 10-byte
    // image descriptor put the code size at offset 791. This holds only while no extension block
    // precedes the image.
    const CodeStream s = ReadCodes(file, 13 + 768 + 10);
    ASSERT_GT(s.codes.size(), 4000u);
    EXPECT_EQ(s.codes.front(), 256);
    EXPECT_EQ(s.codes.back(), 257);
    // Entries 258 to 4095 take 3838 codes; the next code is refused an entry and the clear
    // code follows it, so the second clear is code number 3840 (the first is number 0).
    size_t secondClear = 0;
    // Starts at 1 to pass over the opening clear code; 0 therefore stands for not found.
    for (size_t i = 1; i < s.codes.size() && !secondClear; ++i)
        if (s.codes[i] == 256) secondClear = i;
    EXPECT_EQ(secondClear, 3840u);
    EXPECT_EQ(s.widths[1], 9);
    // The clear code itself still has the old width; only the code after it drops back to 9 bits.
    EXPECT_EQ(s.widths[secondClear], 12);
    EXPECT_EQ(s.widths[secondClear + 1], 9);
    // Code k adds entry 257 + k: after code 255 has added entry 512, codes are 10 bits wide.
    EXPECT_EQ(s.widths[255], 9);
    EXPECT_EQ(s.widths[256], 10);

    // Sub-blocks are 255 bytes long except the last.
    ASSERT_GT(s.blockSizes.size(), 2u);
    for (size_t i = 0; i + 1 < s.blockSizes.size(); ++i) ASSERT_EQ(s.blockSizes[i], 255) << "block " << i;
    EXPECT_GE(s.blockSizes.back(), 1);
}

#ifdef TESSARY_HAVE_MALLOC_HOOKS
// The hooks see every allocation in the process, including those of the test framework, so
// counting is switched on only around the encoding call.
bool g_countAllocations = false;
size_t g_allocations = 0;
// Must not allocate, or it would set off the hook again from within.
void OnMalloc(const volatile void*, size_t) {
    if (g_countAllocations) ++g_allocations;
}
void OnFree(const volatile void*) {}

// Allocations (malloc and new alike, counted by the sanitizer's hooks) while one image is
// encoded.
size_t AllocationsToEncode(const Picture& picture, bool fromMemory = false) {
    // A static, so the hooks are installed once per process; a second installation could count
    // each allocation twice.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    EXPECT_TRUE(installed);
    EXPECT_EQ(GifBeginFile("/dev/null", picture.width, picture.height, 256, 8), GIF_RESULT_OK);
    for (int i = 0; i < 256; ++i) GifSetPaletteEntry(i, i, i, i);
    g_picture = &picture;
    // Reset after the file is opened and the palette set, so neither is part of the count.
    g_allocations = 0;
    g_countAllocations = true;
    const int result =
        fromMemory ? GifWriteImagePixels(0, 0, picture.width, picture.height, picture.pixels.data(), picture.width)
                   : GifWriteImage(0, 0, picture.width, picture.height, ReadPixel);
    // Switched off before the checks, which may allocate themselves.
    g_countAllocations = false;
    EXPECT_EQ(result, GIF_RESULT_OK);
    EXPECT_EQ(GifEndFile(), GIF_RESULT_OK);
    return g_allocations;
}
#endif

TEST(GifDecode, LargeImagesEncodeWithoutAllocationsPerPixel) {
#ifndef TESSARY_HAVE_MALLOC_HOOKS
    GTEST_SKIP() << "allocations are counted through the sanitizer's hooks: build with TESSARY_SANITIZE=ON";
#else
    // An 8 x 8 picture sets the baseline. The larger ones, up to 8847360 pixels, must match it
    // exactly, so even one extra allocation per row or per table reset would show.
    const size_t tiny = AllocationsToEncode(Noise(8, 8, 256, 7));
    EXPECT_GT(tiny, 0u);  // the string tables: the hooks do see the encoder
    EXPECT_LE(tiny, 4u);
    EXPECT_EQ(AllocationsToEncode(Screenshot(1920, 1080)), tiny);
    EXPECT_EQ(AllocationsToEncode(Screenshot(4096, 2160)), tiny);
    const Picture noise = Noise(4096, 2160, 256, 8);
    // Noise fills the string table again and again, which exercises the resets that the flat
    // screenshots reach less often.
    EXPECT_EQ(AllocationsToEncode(noise), tiny);
    EXPECT_EQ(AllocationsToEncode(noise, true), tiny);
#endif
}

}  // namespace
