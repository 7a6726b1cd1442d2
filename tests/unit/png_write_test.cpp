// PNG writer: every depth's pixels as libpng's reader and stb_image see them, the kind of PNG
// written per depth, row order and padding, and failures told to the user with nothing
// half-written left behind.
#include "image/Png.h"

#include "tests/unit/dib_fixtures.h"
#include "tests/unit/png_fixtures.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include "stb_image.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// The PNG writer as the Save command runs it: written, and any failure told.
bool WritePngDib(const BITMAPINFOHEADER* dib, DWORD size, const std::string& path) {
    // The two steps run in a fixed order, writing first and then telling. TellPngFailure is called
    // after a success as well, and the tests expect it to stay silent then.
    const SaveWriteResult result = WritePngPicture(reinterpret_cast<const BITMAPINFO*>(dib), size, path);
    TellPngFailure(result, path, nullptr);
    return result.Written();
}

using namespace pngtest;

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "tessary_png_" + std::to_string(getpid()) + "_" + name;
}

using testfiles::ReadBytes;

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Encodes into memory for tests that look at the bytes. A failed encode is recorded here, but the
// test goes on with whatever the sink received.
Bytes Encode(const Bytes& dib) {
    PngMemorySink sink;
    EXPECT_EQ(EncodePngDib(Header(dib), static_cast<DWORD>(dib.size()), sink), PngWriteResult::Written);
    return sink.m_bytes;
}

struct DepthCase {
    int bits;
    int pngDepth;
    int pngType;
};
// Up to 8 bits the image keeps its depth and its indices; the deeper ones all become RGB with 8
// bits per channel, so the fourth byte of a 32-bit pixel is not kept.
const DepthCase kDepths[] = {
    {1, 1, PNG_COLOR_TYPE_PALETTE}, {4, 4, PNG_COLOR_TYPE_PALETTE}, {8, 8, PNG_COLOR_TYPE_PALETTE},
    {16, 8, PNG_COLOR_TYPE_RGB},    {24, 8, PNG_COLOR_TYPE_RGB},    {32, 8, PNG_COLOR_TYPE_RGB},
};

TEST(PngWriter, EveryDepthKeepsEveryPixelAsLibpngAndStbSeeIt) {
    const int w = 13, h = 7;  // odd width: every depth has row padding
    for (const DepthCase& c : kDepths) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits");
        const Bytes png = Encode(MakeDib(w, h, c.bits));
        const Ihdr ihdr = ReadIhdr(png);
        EXPECT_EQ(ihdr.width, uint32_t(w));
        EXPECT_EQ(ihdr.height, uint32_t(h));
        EXPECT_EQ(ihdr.depth, c.pngDepth);
        EXPECT_EQ(ihdr.type, c.pngType);
        EXPECT_EQ(ihdr.interlace, 0);

        const Decoded d = DecodeWithLibpng(png);
        ASSERT_TRUE(d.ok);
        int sw = 0, sh = 0, sn = 0;
        // The last argument asks for three channels whatever the file holds, so palette files
        // arrive as RGB too. The buffer belongs to the test until stbi_image_free.
        uint8_t* stb = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &sw, &sh, &sn, 3);
        ASSERT_NE(stb, nullptr) << stbi_failure_reason();
        ASSERT_EQ(sw, w);
        ASSERT_EQ(sh, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgb want = ColourAt(x, y, c.bits);
                const uint8_t* s = stb + (static_cast<size_t>(y) * w + x) * 3;
                // A pixel counts as wrong if either reader disagrees, so an error that one of them
                // tolerates still shows.
                if (!(d.At(x, y) == want) || !(Rgb{s[0], s[1], s[2]} == want)) ++wrong;
            }
        stbi_image_free(stb);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngWriter, PalettePngsCarryTheImagesOwnColourTable) {
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        const Bytes png = Encode(MakeDib(5, 3, bits));
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
        EXPECT_EQ(image.colormap_entries, 1u << bits);
        // The format is set before the buffers are sized, as both size macros depend on it. This
        // format returns indices and table separately, which shows a reordered table that the
        // final colours would hide.
        image.format = PNG_FORMAT_RGB_COLORMAP;
        Bytes indices(PNG_IMAGE_SIZE(image)), map(PNG_IMAGE_COLORMAP_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, indices.data(), 0, map.data()));
        for (int i = 0; i < (1 << bits); ++i) {
            const RGBQUAD q = Entry(i);
            EXPECT_EQ(map[i * 3], q.rgbRed) << i;
            EXPECT_EQ(map[i * 3 + 1], q.rgbGreen) << i;
            EXPECT_EQ(map[i * 3 + 2], q.rgbBlue) << i;
        }
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(indices[y * 5 + x], Sample(x, y, bits)) << x << "," << y;
    }
}

TEST(PngWriter, AShortColourTableIsFilledWithBlack) {
    // An 8-bit image whose table holds 3 colours: indices past it still have an entry.
    Bytes dib = MakeDib(4, 2, 8);
    BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    // Only pixel (0, 0), with index 0, falls within the three colours. The other seven pixels have
    // indices from 5 to 29 and must come out black.
    header->biClrUsed = 3;
    // Keeps the 40-byte header and three entries of 4 bytes, then skips the full table of 256 x 4
    // = 1024 bytes and appends the pixel rows, so the block matches its changed header.
    Bytes shortDib(dib.begin(), dib.begin() + 40 + 12);
    shortDib.insert(shortDib.end(), dib.begin() + 40 + 1024, dib.end());
    const Decoded d = DecodeWithLibpng(Encode(shortDib));
    ASSERT_TRUE(d.ok);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const unsigned s = Sample(x, y, 8);
            const Rgb want = s < 3 ? ColourAt(x, y, 8) : Rgb{0, 0, 0};
            EXPECT_TRUE(d.At(x, y) == want) << x << "," << y;
        }
}

TEST(PngWriter, RowOrderAndPaddingDoNotChangeTheFile) {
    for (int bits : {4, 8, 24}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        // Width 11 leaves padding at each depth: 6 bytes of 8, 11 of 12 and 33 of 36 are used.
        // Whole files are compared, so a single padding byte that got through would show.
        const Bytes a = Encode(MakeDib(11, 6, bits, 0x00));
        EXPECT_EQ(a, Encode(MakeDib(11, 6, bits, 0xFF))) << "padding reached the file";
        // The same picture stored with a negative height and its rows in the opposite order must
        // give the same bytes.
        EXPECT_EQ(a, Encode(MakeDib(11, 6, bits, 0x00, true))) << "top-down rows differ";
    }
}

TEST(PngWriter, RefusesWhatItCannotWriteWholly) {
    Bytes dib = MakeDib(8, 4, 24);
    PngMemorySink sink;
    // The header is valid and only the size is one byte short, so the writer has to compare the
    // two before it reads the last row.
    EXPECT_EQ(EncodePngDib(Header(dib), static_cast<DWORD>(dib.size() - 1), sink), PngWriteResult::Unsupported)
        << "a block shorter than its header says";
    EXPECT_EQ(EncodePngDib(nullptr, 0, sink), PngWriteResult::Unsupported);
    // The plus sign turns each lambda into a plain function pointer, giving the list one element
    // type. Each change is made to a fresh copy, so exactly one field is wrong at a time.
    for (auto change : {+[](BITMAPINFOHEADER* h) { h->biCompression = 1; }, +[](BITMAPINFOHEADER* h) { h->biBitCount = 2; },
                        +[](BITMAPINFOHEADER* h) { h->biWidth = 0; }, +[](BITMAPINFOHEADER* h) { h->biHeight = 0; },
                        +[](BITMAPINFOHEADER* h) { h->biSize = 12; }}) {
        Bytes bad = dib;
        change(reinterpret_cast<BITMAPINFOHEADER*>(bad.data()));
        EXPECT_EQ(EncodePngDib(Header(bad), static_cast<DWORD>(bad.size()), sink), PngWriteResult::Unsupported);
    }
    // All the calls above share this sink, so not even the signature may be written before an
    // image is refused.
    EXPECT_TRUE(sink.m_bytes.empty());
}

class FailingSink : public PngSink {
public:
    explicit FailingSink(size_t allowed) : m_allowed(allowed) {}
    bool Write(const void*, size_t count) override {
        // A piece that does not fit is refused whole and leaves the allowance as it was; a piece
        // of exactly the remaining size still passes.
        if (count > m_allowed) return false;
        m_allowed -= count;
        return true;
    }
    size_t m_allowed;
};

TEST(PngWriter, ASinkThatFailsAnywhereFailsTheWrite) {
    const Bytes dib = MakeDib(64, 64, 24);
    const size_t whole = Encode(dib).size();
    // The limits stop the write at the signature, right behind it, after the 33 bytes that end the
    // header chunk, halfway, and one byte before the end. The last shows that a failure in the
    // final piece is not lost.
    for (size_t allowed : {size_t(0), size_t(8), size_t(40), whole / 2, whole - 1}) {
        SCOPED_TRACE(allowed);
        FailingSink sink(allowed);
        EXPECT_EQ(EncodePngDib(Header(dib), static_cast<DWORD>(dib.size()), sink), PngWriteResult::SinkFailed);
    }
    // An allowance of exactly the file's size must be enough, which confirms that the failures
    // above come from the limit.
    FailingSink enough(whole);
    EXPECT_EQ(EncodePngDib(Header(dib), static_cast<DWORD>(dib.size()), enough), PngWriteResult::Written);
}

TEST(PngWriter, AFileIsWrittenWholeAndSaysNothing) {
    dibtest::MessageLog log;
    const Bytes dib = MakeDib(9, 5, 8);
    const std::string path = TempPath("whole.png");
    ASSERT_TRUE(WritePngDib(Header(dib), static_cast<DWORD>(dib.size()), path));
    // The file must equal the encoding in memory byte for byte, so nothing is missing or added on
    // the way to disk.
    EXPECT_EQ(ReadBytes(path), Encode(dib));
    EXPECT_TRUE(log.Texts().empty());
    std::remove(path.c_str());
}

TEST(PngWriter, AFileThatCannotBeCreatedIsToldAsTheBmpWriterTellsIt) {
    dibtest::MessageLog log;
    const Bytes dib = MakeDib(9, 5, 24);
    // The folder in this path does not exist, so creating the file fails before any byte is
    // written.
    const std::string path = TempPath("no-such-folder/x.png");
    EXPECT_FALSE(WritePngDib(Header(dib), static_cast<DWORD>(dib.size()), path));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Unable to create " + path + "."});
    EXPECT_EQ(dibtest::MessageLog::Entries()[0].owner, MessageOwner::App);
}

TEST(PngWriter, AnUnsupportedImageLeavesAnExistingFileAlone) {
    dibtest::MessageLog log;
    const std::string path = TempPath("kept.png");
    { std::ofstream(path, std::ios::binary) << "old"; }
    Bytes dib = MakeDib(9, 5, 24);
    // A compression the writer does not take. The old contents must survive, so the refusal has to
    // come without truncating or removing the file.
    reinterpret_cast<BITMAPINFOHEADER*>(dib.data())->biCompression = 3;
    EXPECT_FALSE(WritePngDib(Header(dib), static_cast<DWORD>(dib.size()), path));
    EXPECT_EQ(log.Texts(), std::vector<std::string>{kPngUnsupportedText});
    EXPECT_EQ(ReadBytes(path), (Bytes{'o', 'l', 'd'}));
    std::remove(path.c_str());
}

// A disk that fills up during the write, made with a file-size limit: false, the writer's
// message, and no half-written file left. Runs in a child process (the limit is per process).
int WriteUnderAFileSizeLimit(const std::string& path) {
    dibtest::MessageLog log;
    // By default this signal ends the process when a write goes past the limit. Ignored, it lets
    // the write fail with an error that the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    // The limit of 4096 bytes covers every file this process writes from here on, and lowering the
    // hard limit as well means it cannot be raised again.
    limit.rlim_cur = limit.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    const Bytes dib = MakeDib(300, 300, 24);  // noise: far above 4 KiB compressed
    const bool written = WritePngDib(Header(dib), static_cast<DWORD>(dib.size()), path);
    const bool told = log.Texts() == std::vector<std::string>{PngWriteFailedText(path)};
    // Exit code 0 needs all three: the write reported failure, the one message is the expected
    // one, and no file remains.
    return !written && told && !FileExists(path) ? 0 : 1;
}

TEST(PngWriterDeathTest, ADiskThatFillsUpLeavesNoHalfWrittenFile) {
    const std::string path = TempPath("full.png");
    // A file left from an earlier run would make the check for leftovers meaningless.
    std::remove(path.c_str());
    // The statement runs in a child process, so the limit and the ignored signal do not reach the
    // other tests. _Exit ends the child at once with the result as its code, without running exit
    // handlers.
    EXPECT_EXIT(std::_Exit(WriteUnderAFileSizeLimit(path)), testing::ExitedWithCode(0), "");
    EXPECT_FALSE(FileExists(path));
}

}  // namespace
