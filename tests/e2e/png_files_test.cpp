// PNG saved and opened from Tessary's main window as a user does it: the captured pattern saved
// with the fourth type at each depth and decoded by stb_image; PNG files of other programs'
// kinds (RGBA, interlaced, palette) opened with the open dialog's second type, shown in the
// preview and saved back; a damaged one refused with the image kept.
#include "tests/support/PatternSession.h"

#include "image/PackedDib.h"
#include "image/Png.h"

#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;
using namespace tessary_e2e::pattern_session;

class PngE2e : public PatternSession {};

TEST_F(PngE2e, SavedAtEachDepthWithItsKindAndColours) {
    StartWithPattern();
    CapturePattern();
    const std::string folder = TestFolder("png_e2e");
    struct Case {
        char menuKey;  // 0: the depth at start
        const char* name;
        int depth, type;  // of the PNG: IHDR bit depth and colour type (2 RGB, 3 palette)
    } cases[] = {
        {0, "start24", 8, 2},
        {'B', "eight", 8, 3},
        {'4', "four", 4, 3},
        {'I', "sixteen", 8, 2},  // "16 Bit" saves at 24
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.menuKey) ChooseDepth(c.menuKey);
        Save(4, folder + c.name);
        const std::vector<unsigned char> file = WaitFile(folder + c.name + ".png");
        ASSERT_GT(file.size(), 33u);
        EXPECT_EQ(0, std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(c.depth, file[24]);
        EXPECT_EQ(c.type, file[25]);
        Picture picture;
        ASSERT_TRUE(Decode(file, &picture)) << stbi_failure_reason();
        ASSERT_EQ(kPatternW, picture.w);
        ASSERT_EQ(kPatternH, picture.h);
        if (c.type == 2) {
            EXPECT_EQ(0, WrongPixels(picture, PatternAt)) << "every pixel as captured";
        } else {
            for (POINT p : kSamples) EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y)) << p.x << "," << p.y;
        }
    }
}

// ---- PNG files to open ----

const int kOpenW = 91, kOpenH = 67;

COLORREF OpenedAt(int x, int y) {
    if (x < 15 && y < 10) return RGB(0, 0, 255);
    if (y >= 50) return x < 30 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    return x < 60 ? RGB(0, 255, 0) : RGB(255, 0, 0);
}

// The RGBA file: the same picture, except that the black area is fully transparent red, which
// shows as white.
COLORREF OpenedOnWhite(int x, int y) {
    const COLORREF c = OpenedAt(x, y);
    return c == RGB(0, 0, 0) ? RGB(255, 255, 255) : c;
}

void Append(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// An RGBA PNG, interlaced, as other programs write them.
std::vector<unsigned char> MakeRgbaInterlaced() {
    std::vector<std::vector<unsigned char>> rows(kOpenH, std::vector<unsigned char>(kOpenW * 4));
    for (int y = 0; y < kOpenH; ++y)
        for (int x = 0; x < kOpenW; ++x) {
            const COLORREF c = OpenedAt(x, y);
            unsigned char* p = &rows[y][4 * x];
            const bool clear = c == RGB(0, 0, 0);
            p[0] = clear ? 255 : GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c), p[3] = clear ? 0 : 255;
        }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, kOpenW, kOpenH, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit palette PNG from our own writer.
std::vector<unsigned char> MakePalette() {
    const COLORREF table[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
    const DWORD stride = DibRowBytes(kOpenW, 8);
    std::vector<unsigned char> dib(40 + 1024 + stride * kOpenH, 0);
    BITMAPINFOHEADER header;
    DibInitHeader(&header, kOpenW, kOpenH, 8);
    std::memcpy(dib.data(), &header, sizeof header);
    auto* colours = reinterpret_cast<RGBQUAD*>(dib.data() + 40);
    for (int i = 0; i < 5; ++i) colours[i] = RGBQUAD{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
    for (int y = 0; y < kOpenH; ++y)
        for (int x = 0; x < kOpenW; ++x) {
            unsigned char index = 0;
            while (table[index] != OpenedAt(x, y)) ++index;
            dib[40 + 1024 + (kOpenH - 1 - y) * stride + x] = index;
        }
    PngMemorySink sink;
    EncodePngDib(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), static_cast<DWORD>(dib.size()), sink);
    return sink.m_bytes;
}

TEST_F(PngE2e, OpenedIntoThePreviewAndSavedBackWithTheSamePixels) {
    StartWithPattern();
    const std::string folder = TestFolder("png_e2e");
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        COLORREF (*colourOf)(int, int);
    } cases[] = {
        {"rgba_interlaced", MakeRgbaInterlaced(), OpenedOnWhite},
        {"palette", MakePalette(), OpenedAt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        WriteBytes(folder + c.name + ".png", c.bytes);
        Open(2, folder + c.name + ".png");  // the user picks "PNG (*.png)"
        EXPECT_TRUE(WaitFor([&] { return PreviewShows(kOpenW, kOpenH, c.colourOf); }, 10000)) << "the preview shows it";
        Save(1, folder + c.name + "_saved");
        Picture picture;
        ASSERT_TRUE(Decode(WaitFile(folder + c.name + "_saved.bmp"), &picture)) << stbi_failure_reason();
        ASSERT_EQ(kOpenW, picture.w);
        ASSERT_EQ(kOpenH, picture.h);
        EXPECT_EQ(0, WrongPixels(picture, c.colourOf));
    }

    // A damaged PNG: the reader says so, and the picture before it stays.
    std::vector<unsigned char> cut = MakePalette();
    cut.resize(cut.size() / 2);
    WriteBytes(folder + "cut.png", cut);
    Open(2, folder + "cut.png");
    const std::string text = AnswerBox(app_, "Tessary", IDOK);
    EXPECT_EQ(0u, text.find("This is not a valid PNG file:\n")) << text;
    EXPECT_TRUE(WaitFor([&] { return PreviewShows(kOpenW, kOpenH, OpenedAt); }, 5000));
    Save(1, folder + "after_cut");
    Picture picture;
    ASSERT_TRUE(Decode(WaitFile(folder + "after_cut.bmp"), &picture)) << stbi_failure_reason();
    EXPECT_EQ(0, WrongPixels(picture, OpenedAt)) << "the palette file is still the current image";
}

}  // namespace
