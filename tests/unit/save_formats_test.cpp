// The formats table: stored numbers that keep their meaning, the extension rules, and each row's
// writer and teller as the Save command runs them.
#include "image/SaveFormats.h"

#include "image/SaveFile.h"
#include "tests/support/FileBytes.h"
#include "tests/unit/dib_fixtures.h"
#include "tests/unit/png_fixtures.h"

#include <gtest/gtest.h>

#include "stb_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using pngtest::Bytes;

// The name is appended to a prefix, not to a folder. A name such as "no-such-folder/x.bmp"
// therefore lands in a folder called tessary_save_formats_no-such-folder, which nothing here
// creates, and the failure test relies on that.
std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TEST_TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/tessary_save_formats_" + name;
}

// The first bytes every file of the extension starts with.
Bytes Signature(const std::string& extension) {
    if (extension == ".bmp") return {'B', 'M'};
    if (extension == ".jpg") return {0xFF, 0xD8, 0xFF};
    if (extension == ".gif") return {'G', 'I', 'F', '8'};
    if (extension == ".png") return {0x89, 'P', 'N', 'G'};
    return {};
}

}  // namespace

TEST(SaveFormats, StoredNumbersKeepTheirMeaning) {
    // A stored SaveType and the dialog's type index are the same number: rows stand in order.
    struct Row {
        int type;
        const char* extension;
        SaveDepthRule depth;
    };
    const Row rows[] = {
        {1, ".bmp", SaveDepthRule::Chosen},
        {2, ".jpg", SaveDepthRule::TrueColour},
        {3, ".gif", SaveDepthRule::Eight},
        {4, ".png", SaveDepthRule::Chosen},
    };
    // The count is pinned, so a row added to the formats table fails here until it is listed above
    // as well.
    ASSERT_EQ(SaveFormatCount(), sizeof rows / sizeof rows[0]);
    int index = 1;
    // The walk compares addresses, not contents: the lookup has to return the very row in the
    // table. The index starts at 1, which leaves 0 free to mean no format.
    for (const SaveFormat* format = SaveFormatsBegin(); format != SaveFormatsEnd(); ++format, ++index) {
        EXPECT_EQ(index, format->type) << "a row out of its number's place moves the dialog's index";
        EXPECT_EQ(format, FindSaveFormat(format->type));
    }
    for (const Row& row : rows) {
        const SaveFormat* format = FindSaveFormat(row.type);
        ASSERT_NE(format, nullptr) << row.type;
        EXPECT_STREQ(row.extension, format->extension);
        EXPECT_EQ(row.depth, format->depth);
        EXPECT_STREQ(row.extension, SaveExtension(row.type));
    }
    // 0 and 5 are the numbers just outside the rows. The lookup gives null for them, whereas
    // SaveExtension falls back to a bitmap's extension, so a caller of FindSaveFormat has to
    // handle null itself.
    for (int unknown : {0, -1, 5, 10}) EXPECT_EQ(nullptr, FindSaveFormat(unknown)) << unknown;
    EXPECT_STREQ(".bmp", SaveExtension(10)) << "a number no row has saves as a bitmap";
}

TEST(SaveFormats, TheTextsThatListThemComeFromTheRows) {
    // Each row gives a description and a pattern separated by bars, and a second bar closes the
    // whole list.
    EXPECT_EQ("Bitmap Files *.bmp|*.bmp|JPEG Files *.jpg|*.jpg|GIF File *.gif|*.gif|PNG (*.png)|*.png||", SaveFilter());
    EXPECT_EQ(".bmp, .jpg, .gif, .png", SaveExtensionsText(", "));
    // The separator passed in stands only before the last extension; the earlier ones are always
    // joined by a comma and a space.
    EXPECT_EQ(".bmp, .jpg, .gif or .png", SaveExtensionsText(" or "));
}

TEST(SaveFormats, APathsFormatIsItsLastExtensionInAnyCase) {
    const struct {
        const char* path;
        int type;  // 0: none
    } cases[] = {
        {"C:\\a\\shot.bmp", SAVE_BMP}, {"shot.JPG", SAVE_JPEG}, {"x.Gif", SAVE_GIF}, {"C:/pics/y.png", SAVE_PNG},
        {"a.bmp.png", SAVE_PNG},       {"a.png.tif", 0},        {"f.jpeg", 0},       {"C:\\d.bmp\\name", 0},
        {"noextension", 0},            {".png", SAVE_PNG},      {"trailing.", 0},    {"", 0},
    };
    // Only the end of the file name counts: "a.bmp.png" is a PNG, the dot in the folder "d.bmp" is
    // ignored, and "f.jpeg" has no format because the row's extension is ".jpg". A null result is
    // turned into 0 so that one comparison serves both outcomes.
    for (const auto& c : cases) {
        const SaveFormat* format = SaveFormatOfPath(c.path);
        EXPECT_EQ(c.type, format ? format->type : 0) << c.path;
    }
}

// Each row's writer writes its own format (checked by the file's signature and an independent
// decoder) and says nothing; the row's teller says nothing of a success.
TEST(SaveFormats, EveryRowsWriterWritesItsOwnFormatAndSaysNothing) {
    for (const SaveFormat* format = SaveFormatsBegin(); format != SaveFormatsEnd(); ++format) {
        SCOPED_TRACE(format->extension);
        // The log is declared before both calls, so the check that it is empty covers the writer
        // as well as the teller.
        dibtest::MessageLog log;
        // The GIF row takes only 8-bit pictures, so the depth of the sample follows the row's
        // rule.
        const int bits = format->depth == SaveDepthRule::Eight ? 8 : 24;
        const Bytes dib = pngtest::MakeDib(6, 5, bits);
        const std::string path = TempPath(std::string("written") + format->extension);
        // A file left by an earlier run is removed first, so the bytes read back can only come
        // from this write.
        std::remove(path.c_str());
        const SaveWriteResult result =
            format->write(reinterpret_cast<const BITMAPINFO*>(dib.data()), static_cast<DWORD>(dib.size()), path);
        EXPECT_EQ(SaveWriteStatus::Written, result.status);
        format->tell(result, path, nullptr);
        EXPECT_TRUE(log.Texts().empty());

        const Bytes bytes = testfiles::ReadBytes(path);
        const Bytes signature = Signature(format->extension);
        // An empty signature would match any file, so a format unknown to Signature must stop the
        // test here.
        ASSERT_FALSE(signature.empty()) << "a new format needs its signature here";
        ASSERT_GE(bytes.size(), signature.size());
        EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin()));
        int w = 0, h = 0, n = 0;
        // The last argument asks for three channels whatever the file stores, which fixes the
        // pixel stride used below.
        stbi_uc* rgb = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 3);
        ASSERT_NE(rgb, nullptr);
        EXPECT_EQ(6, w);
        EXPECT_EQ(5, h);
        // The pixel at column 2, row 1 starts at byte (1 * 6 + 2) * 3 = 24 of the decoded image.
        // It lies off both centre lines of the 6 x 5 picture, so a flipped file would be read at a
        // different source pixel.
        const pngtest::Rgb expected = pngtest::ColourAt(2, 1, bits);
        const stbi_uc* pixel = rgb + (1 * 6 + 2) * 3;
        const int tolerance = format->type == SAVE_JPEG ? 40 : 0;  // noise at quality 100, chroma halved
        EXPECT_NEAR(expected.r, pixel[0], tolerance);
        EXPECT_NEAR(expected.g, pixel[1], tolerance);
        EXPECT_NEAR(expected.b, pixel[2], tolerance);
        stbi_image_free(rgb);
        std::remove(path.c_str());
    }
}

// A failure comes back as a result, not a box; the row's teller then tells it once, with the
// format's own text.
TEST(SaveFormats, AFailureIsToldOnceByTheTellerNotByTheWriter) {
    for (const SaveFormat* format = SaveFormatsBegin(); format != SaveFormatsEnd(); ++format) {
        SCOPED_TRACE(format->extension);
        const int bits = format->depth == SaveDepthRule::Eight ? 8 : 24;
        const Bytes dib = pngtest::MakeDib(6, 5, bits);
        const std::string path = TempPath(std::string("no-such-folder/x") + format->extension);
        dibtest::MessageLog log;
        const SaveWriteResult result =
            format->write(reinterpret_cast<const BITMAPINFO*>(dib.data()), static_cast<DWORD>(dib.size()), path);
        EXPECT_EQ(SaveWriteStatus::CreateFailed, result.status);
        EXPECT_TRUE(log.Texts().empty()) << "the writer shows nothing";
        format->tell(result, path, nullptr);
        // The JPEG text is fixed and leaves out the path; the other formats name it.
        const std::string expected =
            format->type == SAVE_JPEG ? std::string("Can't Open File!") : "Unable to create " + path + ".";
        // Comparing the whole list checks the wording and also that exactly one message appeared.
        EXPECT_EQ(log.Texts(), std::vector<std::string>{expected});
        EXPECT_FALSE(std::filesystem::exists(path));

        // The path still cannot be created, so NoImage instead of CreateFailed shows that the
        // missing picture is noticed first.
        dibtest::MessageLog none;
        EXPECT_EQ(SaveWriteStatus::NoImage, format->write(nullptr, 0, path).status);
        EXPECT_TRUE(none.Texts().empty());
    }
}

// The bytes a writer may read stop at the end of the block that holds the picture.
TEST(SaveFormats, AWriterReadsNoFurtherThanTheBlock) {
    BITMAPINFOHEADER header;
    DibInitHeader(&header, 4, 4, 24);
    // A 4 x 4 image at 24 bits takes 40 header bytes and four rows of 12, 88 in all. Half of that,
    // 44, holds the complete header but only four bytes of pixels.
    const DWORD whole = DibTotalSize(&header);
    DibHandle block = DibAlloc(whole / 2);
    ASSERT_NE(block, nullptr);
    auto* picture = static_cast<BITMAPINFO*>(DibLock(block));
    std::memcpy(picture, &header, sizeof header);
    // The result is the smaller of what the caller claims and what the block holds: a claim of the
    // whole size is cut to half, while a claim of 10 stays 10.
    EXPECT_EQ(whole / 2, SaveReadableBytes(picture, whole));
    EXPECT_EQ(10u, SaveReadableBytes(picture, 10));
    for (int type : {SAVE_PNG, SAVE_JPEG}) {
        const SaveFormat* format = FindSaveFormat(type);
        const std::string path = TempPath(std::string("short") + format->extension);
        // The full size is passed on purpose, so the writer has to find the shortage itself, and
        // it must do so without leaving a file behind.
        EXPECT_EQ(SaveWriteStatus::Unsupported, format->write(picture, whole, path).status) << format->extension;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // picture points into this block, so it can be freed only after the last write.
    DibFree(block);
}
