// JPEG writer: colours, row order and padding as an independent decoder (stb_image) sees them,
// the kind of stream written, and every failure told to the user without ending the program.
#include "image/Jpeg.h"

#include "base/Messages.h"
#include "image/Globals.h"
#include "image/PackedDib.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include "stb_image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The JPEG writer as the Save command runs it: written, and any failure told, the library's
// boxes owned by owner.
bool WriteJpegDib(const BITMAPINFOHEADER* dib, DWORD size, const char* path, void* owner = nullptr) {
    const SaveWriteResult result = WriteJpegPicture(reinterpret_cast<const BITMAPINFO*>(dib), size, path ? path : "");
    TellJpegFailure(result, path ? path : "", owner);
    return result.Written();
}

using Bytes = std::vector<uint8_t>;

struct Rgb {
    int r, g, b;
};

// Per process, so that test programs of several build folders can run at once.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "tessary_" + std::to_string(getpid()) + "_" + name;
}

using testfiles::ReadBytes;

bool FileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// A 24-bit packed image from pixels given top row first; every padding byte is `padding`.
// topDownRows stores the rows top-down with a negative height.
Bytes MakeDib(int width, int height, const std::vector<Rgb>& pixels, uint8_t padding, bool topDownRows = false) {
    BITMAPINFOHEADER header;
    DibInitHeader(&header, width, topDownRows ? -height : height, 24);
    const DWORD rowBytes = DibRowBytes(width, 24);
    Bytes dib(sizeof header + static_cast<size_t>(rowBytes) * height, padding);
    std::memcpy(dib.data(), &header, sizeof header);
    for (int y = 0; y < height; ++y) {
        const int stored = topDownRows ? y : height - 1 - y;
        uint8_t* row = dib.data() + sizeof header + static_cast<size_t>(stored) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const Rgb& p = pixels[static_cast<size_t>(y) * width + x];
            row[x * 3] = static_cast<uint8_t>(p.b);
            row[x * 3 + 1] = static_cast<uint8_t>(p.g);
            row[x * 3 + 2] = static_cast<uint8_t>(p.r);
        }
    }
    return dib;
}

const BITMAPINFOHEADER* Header(const Bytes& dib) { return reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()); }

struct Decoded {
    int width = 0;
    int height = 0;
    Bytes rgb;
    Rgb At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Decoded Decode(const std::string& path) {
    Decoded d;
    int n = 0;
    uint8_t* data = stbi_load(path.c_str(), &d.width, &d.height, &n, 3);
    EXPECT_NE(data, nullptr) << stbi_failure_reason();
    if (data) {
        d.rgb.assign(data, data + static_cast<size_t>(d.width) * d.height * 3);
        stbi_image_free(data);
    }
    return d;
}

void ExpectNear(const Rgb& actual, const Rgb& expected, int tolerance) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << "red";
    EXPECT_NEAR(actual.g, expected.g, tolerance) << "green";
    EXPECT_NEAR(actual.b, expected.b, tolerance) << "blue";
}

std::vector<MessageRequest> g_messages;
int RecordMessage(const MessageRequest& request) {
    g_messages.push_back(request);
    return IDOK;
}

class JpegWriter : public testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        m_previousSink = SetMessageSink(RecordMessage);
    }
    void TearDown() override { SetMessageSink(m_previousSink); }

    MessageSink m_previousSink = nullptr;
};

TEST_F(JpegWriter, OnePixelKeepsItsColour) {
    const Rgb colours[] = {{220, 160, 30}, {255, 0, 0}, {0, 0, 255}, {12, 200, 99}, {255, 255, 255}};
    const std::string path = TempPath("one.jpg");
    for (const Rgb& colour : colours) {
        SCOPED_TRACE(testing::Message() << colour.r << "," << colour.g << "," << colour.b);
        const Bytes dib = MakeDib(1, 1, {colour}, 0x5A);
        ASSERT_TRUE(WriteJpegDib(Header(dib), static_cast<DWORD>(dib.size()), path.c_str()));
        const Decoded d = Decode(path);
        ASSERT_EQ(d.width, 1);
        ASSERT_EQ(d.height, 1);
        ExpectNear(d.At(0, 0), colour, 3);
    }
    EXPECT_TRUE(g_messages.empty());
    std::remove(path.c_str());
}

TEST_F(JpegWriter, RowPaddingIsNeverPartOfTheOutput) {
    // Widths 3 and 5 leave 3 and 1 padding bytes per row.
    for (int width : {3, 5}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        std::vector<Rgb> pixels;
        for (int i = 0; i < width * 2; ++i) pixels.push_back({i * 40 % 256, 255 - i * 25, i % 2 ? 255 : 0});
        const std::string zeros = TempPath("pad0.jpg"), ones = TempPath("pad255.jpg");
        const Bytes a = MakeDib(width, 2, pixels, 0x00), b = MakeDib(width, 2, pixels, 0xFF);
        ASSERT_TRUE(WriteJpegDib(Header(a), static_cast<DWORD>(a.size()), zeros.c_str()));
        ASSERT_TRUE(WriteJpegDib(Header(b), static_cast<DWORD>(b.size()), ones.c_str()));
        EXPECT_TRUE(ReadBytes(zeros) == ReadBytes(ones)) << "the padding bytes changed the file";
        const Decoded d = Decode(ones);
        EXPECT_EQ(d.width, width);
        EXPECT_EQ(d.height, 2);
        std::remove(zeros.c_str());
        std::remove(ones.c_str());
    }
}

TEST_F(JpegWriter, RedOnTopStaysOnTop) {
    // 7 x 16: the top half red, the bottom half blue; stored bottom-up, the blue rows come first.
    const int w = 7, h = 16;
    std::vector<Rgb> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(y < h / 2 ? Rgb{255, 0, 0} : Rgb{0, 0, 255});
    const std::string bottomUp = TempPath("bottom_up.jpg"), topDown = TempPath("top_down.jpg");
    const Bytes dib = MakeDib(w, h, pixels, 0x77);
    ASSERT_TRUE(WriteJpegDib(Header(dib), static_cast<DWORD>(dib.size()), bottomUp.c_str()));
    const Decoded d = Decode(bottomUp);
    ASSERT_EQ(d.width, w);
    ASSERT_EQ(d.height, h);
    ExpectNear(d.At(0, 0), {255, 0, 0}, 6);
    ExpectNear(d.At(w - 1, 2), {255, 0, 0}, 6);
    ExpectNear(d.At(0, h - 1), {0, 0, 255}, 6);
    ExpectNear(d.At(w - 1, h - 3), {0, 0, 255}, 6);

    // Rows stored top-down (negative height) give the very same file.
    const Bytes flipped = MakeDib(w, h, pixels, 0x77, true);
    ASSERT_TRUE(WriteJpegDib(Header(flipped), static_cast<DWORD>(flipped.size()), topDown.c_str()));
    EXPECT_TRUE(ReadBytes(bottomUp) == ReadBytes(topDown));
    std::remove(bottomUp.c_str());
    std::remove(topDown.c_str());
}

// Markers of the stream up to the start of the scan, with the contents of their segments.
struct Segment {
    int marker;
    Bytes body;
};
std::vector<Segment> Segments(const Bytes& file) {
    std::vector<Segment> segments;
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return segments;
    size_t pos = 2;
    while (pos + 4 <= file.size() && file[pos] == 0xFF) {
        const int marker = file[pos + 1];
        const size_t length = static_cast<size_t>(file[pos + 2]) << 8 | file[pos + 3];
        if (length < 2 || pos + 2 + length > file.size()) break;
        segments.push_back({marker, Bytes(file.begin() + pos + 4, file.begin() + pos + 2 + length)});
        if (marker == 0xDA) break;  // start of scan
        pos += 2 + length;
    }
    return segments;
}

TEST_F(JpegWriter, StreamIsBaselineJfifAtQualityHundred) {
    std::vector<Rgb> pixels;
    for (int i = 0; i < 40 * 30; ++i) pixels.push_back({i % 256, (i * 3) % 256, (i * 7) % 256});
    const Bytes dib = MakeDib(40, 30, pixels, 0);
    const std::string path = TempPath("kind.jpg");
    ASSERT_TRUE(WriteJpegDib(Header(dib), static_cast<DWORD>(dib.size()), path.c_str()));
    const Bytes file = ReadBytes(path);
    std::remove(path.c_str());

    const std::vector<Segment> segments = Segments(file);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().marker, 0xE0);  // JFIF application segment first
    EXPECT_EQ(std::string(segments.front().body.begin(), segments.front().body.begin() + 5), std::string("JFIF\0", 5));
    int baselineFrames = 0, quantTables = 0;
    for (const Segment& s : segments) {
        EXPECT_NE(s.marker, 0xC2) << "progressive frame";
        EXPECT_NE(s.marker, 0xDD) << "restart interval";
        if (s.marker == 0xC0) {
            ++baselineFrames;
            EXPECT_EQ(s.body[0], 8);                      // 8-bit samples
            EXPECT_EQ(s.body[1] << 8 | s.body[2], 30);    // height
            EXPECT_EQ(s.body[3] << 8 | s.body[4], 40);    // width
            EXPECT_EQ(s.body[5], 3);                      // components
        }
        if (s.marker == 0xDB) {
            // Quality 100 with baseline tables: every 8-bit quantiser is 1.
            for (size_t t = 0; t + 65 <= s.body.size(); t += 65, ++quantTables) {
                EXPECT_EQ(s.body[t] >> 4, 0) << "16-bit table";
                for (size_t i = 1; i <= 64; ++i) ASSERT_EQ(s.body[t + i], 1) << "table " << quantTables << " entry " << i;
            }
        }
    }
    EXPECT_EQ(baselineFrames, 1);
    EXPECT_EQ(quantTables, 2);
    EXPECT_EQ(segments.back().marker, 0xDA);
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file.back(), 0xD9);
}

TEST_F(JpegWriter, FileThatCannotBeOpenedIsToldAndNothingIsWritten) {
    const Bytes dib = MakeDib(2, 2, std::vector<Rgb>(4, Rgb{1, 2, 3}), 0);
    const std::string path = TempPath("no_such_folder/x.jpg");
    EXPECT_FALSE(WriteJpegDib(Header(dib), static_cast<DWORD>(dib.size()), path.c_str()));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, "Can't Open File!");
    EXPECT_EQ(g_messages[0].caption, "");
    EXPECT_EQ(g_messages[0].owner, MessageOwner::MainWindow);
    EXPECT_EQ(g_messages[0].type, static_cast<unsigned>(MB_OK));
    EXPECT_FALSE(FileExists(path));
}

TEST_F(JpegWriter, LibraryErrorsShowTheLibrarysTextAndComeBack) {
    struct Case {
        int width, height;
        const char* text;
    };
    const Case cases[] = {
        {5, 0, "Empty JPEG image (DNL not supported)"},
        {0, 4, "Empty JPEG image (DNL not supported)"},
        {70000, 1, "Maximum supported image dimension is 65500 pixels"},
    };
    int owner = 0;  // stands for the window that owns the box
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        g_messages.clear();
        const Bytes dib = MakeDib(c.width, c.height, std::vector<Rgb>(static_cast<size_t>(c.width) * c.height), 0);
        const std::string path = TempPath("library_error.jpg");
        // Reaching the next line at all shows that the library's exit did not run.
        EXPECT_FALSE(WriteJpegDib(Header(dib), static_cast<DWORD>(dib.size()), path.c_str(), &owner));
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].text, c.text);
        EXPECT_EQ(g_messages[0].caption, "JPEG Library Error");
        EXPECT_EQ(g_messages[0].owner, MessageOwner::MainWindow);
        EXPECT_EQ(g_messages[0].ownerWindow, &owner);
        EXPECT_EQ(g_messages[0].type, static_cast<unsigned>(MB_OK | MB_ICONHAND));
        std::remove(path.c_str());
    }
    // The writer is sound after the jumps.
    g_messages.clear();
    const Bytes dib = MakeDib(2, 1, {{200, 100, 50}, {200, 100, 50}}, 0);
    const std::string path = TempPath("after_error.jpg");
    EXPECT_TRUE(WriteJpegDib(Header(dib), static_cast<DWORD>(dib.size()), path.c_str()));
    EXPECT_TRUE(g_messages.empty());
    ExpectNear(Decode(path).At(1, 0), {200, 100, 50}, 3);
    std::remove(path.c_str());
}

TEST_F(JpegWriter, FullDiskIsAFailureNotASuccess) {
    std::FILE* probe = std::fopen("/dev/full", "wb");
    if (!probe) GTEST_SKIP() << "/dev/full is not available";
    std::fclose(probe);
    for (int size : {2, 300}) {  // within the library's buffer, and well beyond it
        SCOPED_TRACE(testing::Message() << "size " << size);
        g_messages.clear();
        std::vector<Rgb> pixels;
        for (int i = 0; i < size * size; ++i) pixels.push_back({i % 251, i % 241, i % 239});
        const Bytes dib = MakeDib(size, size, pixels, 0);
        EXPECT_FALSE(WriteJpegDib(Header(dib), static_cast<DWORD>(dib.size()), "/dev/full"));
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].text, "Output file write error --- out of disk space?");
        EXPECT_EQ(g_messages[0].caption, "JPEG Library Error");
    }
}

TEST_F(JpegWriter, ImagesItCannotWriteAreRefusedBeforeAnyFileIsMade) {
    const std::string path = TempPath("refused.jpg");
    std::remove(path.c_str());
    const Bytes good = MakeDib(3, 2, std::vector<Rgb>(6, Rgb{10, 20, 30}), 0);

    Bytes eightBit = good;
    reinterpret_cast<BITMAPINFOHEADER*>(eightBit.data())->biBitCount = 8;
    Bytes withTable = good;
    reinterpret_cast<BITMAPINFOHEADER*>(withTable.data())->biClrUsed = 2;
    Bytes compressed = good;
    reinterpret_cast<BITMAPINFOHEADER*>(compressed.data())->biCompression = 1;
    Bytes shortHeader = good;
    reinterpret_cast<BITMAPINFOHEADER*>(shortHeader.data())->biSize = 12;
    Bytes negativeWidth = good;
    reinterpret_cast<BITMAPINFOHEADER*>(negativeWidth.data())->biWidth = -3;

    struct Case {
        const char* name;
        const Bytes* dib;
        DWORD available;
    };
    const Case cases[] = {
        {"8 bits", &eightBit, static_cast<DWORD>(good.size())},
        {"colour table", &withTable, static_cast<DWORD>(good.size())},
        {"compressed", &compressed, static_cast<DWORD>(good.size())},
        {"short header", &shortHeader, static_cast<DWORD>(good.size())},
        {"negative width", &negativeWidth, static_cast<DWORD>(good.size())},
        {"rows beyond the block", &good, static_cast<DWORD>(good.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_messages.clear();
        EXPECT_FALSE(WriteJpegDib(Header(*c.dib), c.available, path.c_str()));
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0].text, "Only complete 24-bit images can be saved as JPEG!");
        EXPECT_FALSE(FileExists(path));
    }

    g_messages.clear();
    EXPECT_FALSE(WriteJpegDib(nullptr, 0, path.c_str()));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, "Nothing To Save!! Capture A Screen First!!");
    EXPECT_FALSE(FileExists(path));
}

TEST_F(JpegWriter, WriteJpegFileWritesTheCurrentImage) {
    const int w = 5, h = 8;
    std::vector<Rgb> pixels;
    for (int i = 0; i < w * h; ++i) pixels.push_back(i < w * h / 2 ? Rgb{250, 10, 10} : Rgb{10, 10, 250});
    const Bytes image = MakeDib(w, h, pixels, 0xEE);

    DibHandle block = DibAlloc(static_cast<DWORD>(image.size()));
    ASSERT_NE(block, nullptr);
    void* bytes = DibLock(block);
    std::memcpy(bytes, image.data(), image.size());
    BITMAPINFO* const saved = g_lpDib;
    g_lpDib = static_cast<BITMAPINFO*>(bytes);

    const std::string path = TempPath("current.jpg");
    EXPECT_TRUE(WriteJpegFile(path.c_str()));
    const Decoded d = Decode(path);
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    if (d.width == w && d.height == h) {
        ExpectNear(d.At(2, 0), {250, 10, 10}, 6);
        ExpectNear(d.At(2, h - 1), {10, 10, 250}, 6);
    }
    EXPECT_TRUE(g_messages.empty());

    g_lpDib = nullptr;
    EXPECT_FALSE(WriteJpegFile(path.c_str()));
    EXPECT_EQ(g_messages.size(), 1u);

    g_lpDib = saved;
    DibFree(block);
    std::remove(path.c_str());
}

}  // namespace
