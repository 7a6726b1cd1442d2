// BMP files as other programs write them: one small asymmetric fixture per variant, made by
// scripts/make_bmp_corpus.py. Each accepted file must become the program's packed form (a
// 40-byte header, bottom-up rows, BI_RGB or RLE), show exactly the picture the script drew (and
// that stb_image decodes, where it reads the variant), and equal byte for byte the block of the
// same picture stored as a 40-byte bottom-up file. The kinds the program cannot show are refused
// with their own message.
#include "image/Dib.h"
#include "tests/unit/dib_fixtures.h"
#include "tests/support/FileBytes.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dibtest::MessageLog;

std::string FixturePath(const std::string& file) { return std::string(TESSARY_BMP_FIXTURES) + "/" + file; }

using testfiles::ReadBytes;

struct Fixture {
    std::string name, kind;  // kind: "stb", "own" or "refused"
};

std::vector<Fixture> Fixtures() {
    std::ifstream list(FixturePath("fixtures.txt"));
    std::vector<Fixture> out;
    Fixture f;
    while (list >> f.name >> f.kind) out.push_back(f);
    return out;
}

// A picture, top row first, red, green, blue per pixel.
struct Picture {
    int w = 0, h = 0;
    std::vector<BYTE> rgb;
    bool operator==(const Picture& o) const { return w == o.w && h == o.h && rgb == o.rgb; }
};

std::ostream& operator<<(std::ostream& os, const Picture& p) {
    os << p.w << "x" << p.h << " {";
    for (size_t i = 0; i < p.rgb.size(); ++i) {
        if (i % 3 == 0) os << (i % (3 * static_cast<size_t>(p.w ? p.w : 1)) == 0 ? " |" : " ");
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", p.rgb[i]);
        os << hex;
    }
    return os << " }";
}

// NAME.rgb: width, height (32-bit little-endian), then the pixels as the script means them.
Picture ScriptPicture(const std::string& name) {
    const std::vector<BYTE> bytes = ReadBytes(FixturePath(name + ".rgb"));
    Picture p;
    if (bytes.size() < 8) return p;
    std::memcpy(&p.w, &bytes[0], 4);
    std::memcpy(&p.h, &bytes[4], 4);
    p.rgb.assign(bytes.begin() + 8, bytes.end());
    return p;
}

bool StbPicture(const std::vector<BYTE>& file, Picture* out) {
    int n = 0;
    unsigned char* pixels =
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &out->w, &out->h, &n, 3);
    if (!pixels) return false;
    out->rgb.assign(pixels, pixels + 3 * out->w * out->h);
    stbi_image_free(pixels);
    return true;
}

// Decodes a block in the packed form, on its own terms (not through the reader's size rules):
// the table of biClrUsed entries (all of the bit count's when 0) after the 40 header bytes, the
// bits after the table; rows bottom-up, or an RLE stream of biSizeImage bytes in which end of
// line, end of bitmap and delta codes move the pen, pixels past a row's end are dropped and a
// code that runs off the data ends the picture. Pixels no code reaches are index 0.
bool DecodeBlock(const std::vector<BYTE>& block, Picture* out, std::string* why) {
    if (block.size() < 40) return *why = "no header", false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, block.data(), sizeof h);
    if (h.biSize != 40 || h.biWidth <= 0 || h.biHeight <= 0) return *why = "not the packed form", false;
    const int w = h.biWidth, height = h.biHeight, bits = h.biBitCount;
    const size_t colours = h.biClrUsed ? h.biClrUsed : bits <= 8 ? (1u << bits) : 0;
    const size_t bitsAt = 40 + 4 * colours;
    if (bitsAt > block.size()) return *why = "table outside the block", false;
    auto colour = [&](size_t index, BYTE* rgb) {
        if (index >= colours) return false;
        const BYTE* q = &block[40 + 4 * index];
        rgb[0] = q[2], rgb[1] = q[1], rgb[2] = q[0];
        return true;
    };
    out->w = w;
    out->h = height;
    out->rgb.assign(3 * static_cast<size_t>(w) * height, 0);
    auto at = [&](int x, int yFromBottom) { return &out->rgb[3 * ((height - 1 - yFromBottom) * static_cast<size_t>(w) + x)]; };

    if (h.biCompression == 1 || h.biCompression == 2) {
        const bool nibbles = h.biCompression == 2;
        if (bits != (nibbles ? 4 : 8)) return *why = "RLE of the wrong bit count", false;
        if (bitsAt + h.biSizeImage > block.size()) return *why = "stream outside the block", false;
        const BYTE* s = &block[bitsAt];
        const size_t n = h.biSizeImage;
        std::vector<int> index(static_cast<size_t>(w) * height, 0);
        int x = 0, y = 0;
        auto put = [&](int v) {
            if (y >= 0 && y < height && x < w) index[static_cast<size_t>(y) * w + x] = v;
            ++x;
        };
        size_t i = 0;
        while (i + 1 < n && y < height) {
            const BYTE count = s[i], value = s[i + 1];
            i += 2;
            if (count) {
                for (int k = 0; k < count; ++k) put(nibbles ? (k % 2 == 0 ? value >> 4 : value & 15) : value);
            } else if (value == 0) {
                x = 0, ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (i + 1 >= n) break;
                x += s[i], y += s[i + 1];
                i += 2;
            } else {
                const size_t size = nibbles ? (value + 1u) / 2 : value;
                if (i + size > n) break;
                for (int k = 0; k < value; ++k)
                    put(nibbles ? (k % 2 == 0 ? s[i + k / 2] >> 4 : s[i + k / 2] & 15) : s[i + k]);
                i += size + (size & 1);
            }
        }
        for (int yy = 0; yy < height; ++yy)
            for (int xx = 0; xx < w; ++xx)
                if (!colour(index[static_cast<size_t>(yy) * w + xx], at(xx, yy))) return *why = "index past the table", false;
        return true;
    }
    if (h.biCompression != 0) return *why = "compression " + std::to_string(h.biCompression), false;
    const size_t rowBytes = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
    if (bitsAt + rowBytes * height > block.size()) return *why = "rows outside the block", false;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = &block[bitsAt + rowBytes * y];
        for (int x = 0; x < w; ++x) {
            BYTE* rgb = at(x, y);
            switch (bits) {
            case 1: case 4: case 8: {
                const size_t bit = static_cast<size_t>(x) * bits;
                const int v = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                if (!colour(v, rgb)) return *why = "index past the table", false;
                break;
            }
            case 16: {  // 5-5-5, bits repeated to 8
                const int v = row[2 * x] | row[2 * x + 1] << 8;
                const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
                rgb[0] = static_cast<BYTE>(r << 3 | r >> 2);
                rgb[1] = static_cast<BYTE>(g << 3 | g >> 2);
                rgb[2] = static_cast<BYTE>(b << 3 | b >> 2);
                break;
            }
            case 24: rgb[0] = row[3 * x + 2], rgb[1] = row[3 * x + 1], rgb[2] = row[3 * x]; break;
            case 32: rgb[0] = row[4 * x + 2], rgb[1] = row[4 * x + 1], rgb[2] = row[4 * x]; break;
            default: return *why = "bit count " + std::to_string(bits), false;
            }
        }
    }
    return true;
}

// The block LoadPacked makes of a file; empty when it refuses.
std::vector<BYTE> LoadBlock(const std::vector<BYTE>& file) {
    CDib dib;
    CDibMemorySource source(file.data(), file.size());
    DibHandle h = dib.LoadPacked(source);
    if (!h) return {};
    const BYTE* p = static_cast<const BYTE*>(DibLock(h));
    std::vector<BYTE> block(p, p + DibBlockSize(h));
    DibFree(h);
    return block;
}

BOOL Validate(const std::vector<BYTE>& file, CDib* dib) {
    return dib->ReadAndValidate(
        [&file]() -> std::unique_ptr<CDibSource> {
            return std::make_unique<CDibMemorySource>(file.data(), file.size());
        },
        "memory");
}

TEST(DibVariants, TheScriptMadeEveryFixture) {
    const std::vector<Fixture> fixtures = Fixtures();
    ASSERT_FALSE(fixtures.empty()) << "no " << FixturePath("fixtures.txt");
    int refused = 0, stb = 0;
    for (const Fixture& f : fixtures) {
        refused += f.kind == "refused";
        stb += f.kind == "stb";
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(stb, 0);
}

// Every accepted variant: the packed form, the script's picture (and stb_image's), and the block
// of the same picture stored the plain way.
TEST(DibVariants, EachVariantIsThePictureInThePackedForm) {
    for (const Fixture& f : Fixtures()) {
        if (f.kind == "refused") continue;
        SCOPED_TRACE(f.name + " (" + f.kind + ")");
        const std::vector<BYTE> file = ReadBytes(FixturePath(f.name + ".bmp"));
        const Picture expected = ScriptPicture(f.name);
        ASSERT_GT(expected.w, 0);
        const long blocksBefore = DibLiveBlocks();
        {
            MessageLog log;
            CDib dib;
            EXPECT_TRUE(Validate(file, &dib));
            EXPECT_TRUE(log.Texts().empty());
            EXPECT_NE(dib.m_hDIBFull, nullptr);
        }
        const std::vector<BYTE> block = LoadBlock(file);
        ASSERT_FALSE(block.empty()) << "refused";
        Picture shown;
        std::string why;
        EXPECT_TRUE(DecodeBlock(block, &shown, &why)) << why;
        EXPECT_EQ(shown, expected);
        if (f.kind == "stb") {
            Picture stb;
            EXPECT_TRUE(StbPicture(file, &stb)) << stbi_failure_reason();
            EXPECT_EQ(stb, expected) << "stb_image sees another picture";
        }
        const std::vector<BYTE> ref = ReadBytes(FixturePath(f.name + ".ref.bmp"));
        const std::vector<BYTE> refBlock = LoadBlock(ref);
        // A plain 40-byte file goes into its block as it is stored; a compressed stream shorter
        // than the rows is followed by zeros up to their size.
        std::vector<BYTE> stored(ref.begin() + 14, ref.end());
        if (refBlock.size() > stored.size()) stored.resize(refBlock.size(), 0);
        EXPECT_EQ(refBlock, stored);
        EXPECT_EQ(block, refBlock) << "the same block as the plain file of the same picture";
        EXPECT_EQ(DibLiveBlocks(), blocksBefore);
    }
}

TEST(DibVariants, KindsTheProgramCannotShowAreRefusedWithTheirOwnMessage) {
    // The caption the reader's other refusal has.
    std::string notValidCaption;
    {
        MessageLog log;
        CDib dib;
        const std::vector<BYTE> text = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p', ' ', ' ', ' ', ' '};
        EXPECT_FALSE(Validate(text, &dib));
        ASSERT_EQ(log.Texts().back(), kDibNotValidText);
        notValidCaption = MessageLog::Entries().back().caption;
    }
    int seen = 0;
    for (const Fixture& f : Fixtures()) {
        if (f.kind != "refused") continue;
        ++seen;
        SCOPED_TRACE(f.name);
        const std::vector<BYTE> file = ReadBytes(FixturePath(f.name + ".bmp"));
        const long blocksBefore = DibLiveBlocks();
        {
            MessageLog log;
            CDib dib;
            EXPECT_FALSE(Validate(file, &dib));
            EXPECT_EQ(log.Texts(), std::vector<std::string>{"Tessary cannot show this kind of BITMAP file"});
            if (!MessageLog::Entries().empty()) {
                EXPECT_EQ(MessageLog::Entries()[0].owner, MessageOwner::App);
                EXPECT_EQ(MessageLog::Entries()[0].caption, notValidCaption);
            }
            EXPECT_EQ(dib.m_hDIB, nullptr);
            EXPECT_EQ(dib.m_hDIBFull, nullptr);
            EXPECT_EQ(dib.Refusal(), DibRefusal::Unsupported);
        }
        EXPECT_TRUE(LoadBlock(file).empty());
        EXPECT_EQ(DibLiveBlocks(), blocksBefore);
    }
    EXPECT_GT(seen, 0);
}

}  // namespace
