#include "image/SaveFile.h"

#include "image/BmpFile.h"
#include "image/PackedDib.h"
#include "image/SaveFormats.h"
#include "image/Png.h"

#include <gtest/gtest.h>

#include "stb_image.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The pairs that the platform's file dialog sees: it stops at the first empty description.
std::vector<std::pair<std::string, std::string>> PlatformPairs(const std::string& list) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const char* p = list.c_str();
    while (*p) {
        std::string description = p;
        p += description.size() + 1;
        std::string pattern = p;
        p += pattern.size() + 1;
        pairs.emplace_back(description, pattern);
        if (pattern.empty()) break;  // an empty pattern ends the list as well
    }
    return pairs;
}

// A packed 8-bit image: 40-byte header, colour table of `colors` entries, bottom-up rows.
std::vector<unsigned char> Make8Bit(int width, int height, int colors, const std::vector<BYTE>& topDown) {
    BITMAPINFOHEADER header;
    DibInitHeader(&header, width, height, 8);
    header.biClrUsed = static_cast<DWORD>(colors);
    DWORD stride = DibRowBytes(width, 8);
    std::vector<unsigned char> block(40 + colors * 4 + stride * height, 0xEE);  // padding marked
    std::memcpy(block.data(), &header, sizeof header);
    auto* table = reinterpret_cast<RGBQUAD*>(block.data() + 40);
    for (int i = 0; i < colors; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(i * 3), static_cast<BYTE>(i * 5), static_cast<BYTE>(200 - i), 0};
    BYTE* bits = block.data() + 40 + colors * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(bits + (height - 1 - y) * stride, &topDown[y * width], width);
    return block;
}

}  // namespace

TEST(SaveFilter, EveryTypeReachesTheDialogInOrder) {
    auto pairs = PlatformPairs(FilterList(SaveFilter().c_str()));
    ASSERT_EQ(4u, pairs.size());
    EXPECT_EQ("Bitmap Files *.bmp", pairs[0].first);
    EXPECT_EQ("*.bmp", pairs[0].second);
    EXPECT_EQ("JPEG Files *.jpg", pairs[1].first);
    EXPECT_EQ("*.jpg", pairs[1].second);
    EXPECT_EQ("GIF File *.gif", pairs[2].first);
    EXPECT_EQ("*.gif", pairs[2].second);
    EXPECT_EQ("PNG (*.png)", pairs[3].first);
    EXPECT_EQ("*.png", pairs[3].second);

    auto open = PlatformPairs(FilterList(kOpenFilter));
    ASSERT_EQ(2u, open.size());
    EXPECT_EQ("Bitmap Files (*.bmp)", open[0].first);
    EXPECT_EQ("*.bmp", open[0].second);
    EXPECT_EQ("PNG (*.png)", open[1].first);
    EXPECT_EQ("*.png", open[1].second);

    std::string list = FilterList("A|*.a");  // no closing bars: still a terminated list
    EXPECT_EQ(std::string("A\0*.a\0\0", 7), list);
}

TEST(SavePath, FolderOfTheFullPathTitleAndExtension) {
    struct Case { const char* full; const char* title; int type; const char* expected; } cases[] = {
        {"C:\\users\\me\\MyFile", "MyFile", SAVE_BMP, "C:\\users\\me\\MyFile.bmp"},
        {"C:\\users\\me\\shot", "shot", SAVE_GIF, "C:\\users\\me\\shot.gif"},
        {"D:\\other\\pic", "pic", SAVE_JPEG, "D:\\other\\pic.jpg"},
        {"C:\\a\\MyFile.bmp", "MyFile.bmp", SAVE_BMP, "C:\\a\\MyFile.bmp.bmp"},  // always appended
        {"C:\\a\\x.gif", "x.gif", SAVE_GIF, "C:\\a\\x.gif.gif"},
        {"C:\\a\\shot", "shot", SAVE_PNG, "C:\\a\\shot.png"},
        {"C:\\a\\y.png", "y.png", SAVE_PNG, "C:\\a\\y.png.png"},
        {"C:\\a\\b", "b", 10, "C:\\a\\b.bmp"},
        {"name", "name", SAVE_BMP, "name.bmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, SavePath(c.full, c.title, c.type)) << c.full;
}

// Paths travel as UTF-8 on every platform (the file dialog's wide text converted once), so
// these are the very bytes the program handles on Windows.
TEST(SavePath, NamesInAnyLanguageKeepEveryCharacter) {
    struct Case { const char* full; const char* title; int type; const char* expected; } cases[] = {
        // Cyrillic, CJK and an emoji (4 bytes in UTF-8, a surrogate pair in UTF-16)
        {u8"C:\\Users\\Снимки 写真 😀\\экран-画面", u8"экран-画面", SAVE_PNG,
         u8"C:\\Users\\Снимки 写真 😀\\экран-画面.png"},
        {u8"C:\\Снимки 写真 😀\\экран-画面", u8"экран-画面", SAVE_BMP, u8"C:\\Снимки 写真 😀\\экран-画面.bmp"},
        {u8"C:\\😀\\😀", u8"😀", SAVE_GIF, u8"C:\\😀\\😀.gif"},
        // a combining acute accent last: the extension follows it, the accent stays on its "e"
        {u8"C:\\cafe\u0301\\cafe\u0301", u8"cafe\u0301", SAVE_JPEG, u8"C:\\cafe\u0301\\cafe\u0301.jpg"},
        // a typed extension is kept and the type's appended, as for ASCII names
        {u8"C:\\写真\\画面.png", u8"画面.png", SAVE_PNG, u8"C:\\写真\\画面.png.png"},
        // "ソ" ends in the byte of '\' in the Japanese code page; a full-width '＼' separates nothing
        {u8"C:\\ソフト\\表", u8"表", SAVE_BMP, u8"C:\\ソフト\\表.bmp"},
        {u8"C:\\a＼b\\c", u8"c", SAVE_GIF, u8"C:\\a＼b\\c.gif"},
        // the dialog's initial name in a folder of any language
        {u8"D:\\Ελληνικά\\MyFile", "MyFile", SAVE_BMP, u8"D:\\Ελληνικά\\MyFile.bmp"},
    };
    for (const Case& c : cases) {
        const std::string saved = SavePath(c.full, c.title, c.type);
        EXPECT_EQ(c.expected, saved) << c.full;
        // what the writers' boxes say holds the path byte for byte
        EXPECT_EQ(std::string("Unable to create ") + c.expected + ".", SaveCreateFailedText(saved));
        EXPECT_EQ(std::string("An error occurred while writing ") + c.expected + ".", PngWriteFailedText(saved));
    }
}

TEST(GifJobData, TopRowFirstWithoutPaddingAndWholeTable) {
    // 3 x 2, odd width: each stored row carries a padding byte.
    std::vector<BYTE> topDown = {1, 2, 3, 4, 5, 0};
    auto block = Make8Bit(3, 2, 6, topDown);
    GifJobData data;
    ASSERT_TRUE(TakeGifJobData(reinterpret_cast<BITMAPINFOHEADER*>(block.data()), "x.gif", &data));
    EXPECT_EQ(3, data.width);
    EXPECT_EQ(2, data.height);
    EXPECT_EQ(topDown, data.pixels);
    EXPECT_EQ(200 - 4, data.red[4]);
    EXPECT_EQ(20, data.green[4]);
    EXPECT_EQ(12, data.blue[4]);
    EXPECT_EQ(0, data.red[6]) << "entries beyond the colour count are 0";
    EXPECT_EQ(0, data.blue[255]);

    BITMAPINFOHEADER truecolor;
    DibInitHeader(&truecolor, 3, 2, 24);
    EXPECT_FALSE(TakeGifJobData(&truecolor, "x.gif", &data));
}

TEST(GifJobData, WrittenFileKeepsPixelsAndItsWholeName) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tessary-gifjob";
    std::filesystem::create_directories(dir);
    std::string name = (dir / (std::string(120, 'n') + ".gif")).string();  // past 100 characters
    std::vector<BYTE> topDown = {1, 0, 0, 0, 2, 0};  // red top-left, green in the bottom row
    auto block = Make8Bit(3, 2, 3, topDown);
    auto* table = reinterpret_cast<RGBQUAD*>(block.data() + 40);
    table[0] = RGBQUAD{255, 0, 0, 0};  // blue
    table[1] = RGBQUAD{0, 0, 255, 0};  // red
    table[2] = RGBQUAD{0, 255, 0, 0};  // green

    GifJobData data;
    ASSERT_TRUE(TakeGifJobData(reinterpret_cast<BITMAPINFOHEADER*>(block.data()), name, &data));
    ASSERT_EQ(0, WriteGifJob(data));
    ASSERT_TRUE(std::filesystem::exists(name));

    int w = 0, h = 0, n = 0;
    unsigned char* rgb = stbi_load(name.c_str(), &w, &h, &n, 3);
    ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
    EXPECT_EQ(3, w);
    EXPECT_EQ(2, h);
    EXPECT_EQ(255, rgb[0]);  // (0, 0) red
    EXPECT_EQ(0, rgb[2]);
    EXPECT_EQ(255, rgb[3 * 4 + 1]);  // (1, 1) green
    EXPECT_EQ(255, rgb[3 * 2 + 2]);  // (2, 0) blue
    stbi_image_free(rgb);
    std::filesystem::remove_all(dir);

    data.name = (dir / "missing-folder" / "x.gif").string();
    EXPECT_NE(0, WriteGifJob(data)) << "a file that cannot be created is reported";
}
