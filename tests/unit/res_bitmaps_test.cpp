// The committed pictures are what the resource script names and what the program expects:
// 8-bit BI_RGB bitmaps of the right sizes (the button faces are stretched into their buttons,
// the splash into the preview), a distinct pressed face per button, and an icon in both sizes.
#include "app/res/resource.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each parent_path drops one level, so tests/unit/res_bitmaps_test.cpp leads to the folder that
// holds tests and app. The compiler sets __FILE__ to the path it was given; if that is relative,
// the tests find the pictures only when run from the matching directory.
const fs::path kResDir = fs::path(__FILE__).parent_path().parent_path().parent_path() / "app" / "res";

std::vector<uint8_t> ReadAll(const fs::path& path) { return testfiles::ReadBytes(path.string()); }

// Little-endian read without a bounds check: the caller must know that at + 3 lies inside b. The
// top byte is widened before its shift, since a value of 128 or more shifted by 24 would not fit a
// signed int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Resource name -> file, as the script says.
std::map<std::string, std::string> ScriptFiles(const char* kind) {
    // If the script cannot be opened the loop never runs and the map stays empty, which the
    // callers notice through their count checks.
    std::ifstream in(kResDir / "Tessary.rc");
    // The pattern has to match a whole line, so the name must start in the first column and the
    // quoted file must follow the kind directly. Text after the closing quote is allowed.
    std::regex statement(std::string("(\\w+)\\s+") + kind + "\\s+\"([^\"]+)\".*");
    std::map<std::string, std::string> out;
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, m, statement))
            out[m[1]] = m[2];
    return out;
}

// Checks the layout the resource loader and 8-bit displays rely on.
void ExpectBmp8(const fs::path& path, int width, int height) {
    SCOPED_TRACE(path.string());
    std::vector<uint8_t> b = ReadAll(path);
    // Every fixed offset read below lies within these 54 bytes, the 14-byte file header and the
    // 40-byte info header. A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 14), 40u);                       // BITMAPINFOHEADER
    EXPECT_EQ(int32_t(U32(b, 18)), width);
    EXPECT_EQ(int32_t(U32(b, 22)), height);           // positive: bottom-up
    EXPECT_EQ(U16(b, 26), 1);
    EXPECT_EQ(U16(b, 28), 8);
    EXPECT_EQ(U32(b, 30), 0u);                        // BI_RGB
    // The format lets 0 stand for a full table, but the size sums below need the count written
    // out, so 0 fails here.
    uint32_t used = U32(b, 46);
    EXPECT_GE(used, 2u);
    EXPECT_LE(used, 256u);
    // Rows are padded to a multiple of four bytes: a width of 387 takes 388, so 326 rows make
    // 126488 bytes, while 100 needs no padding.
    uint32_t rows = uint32_t((width + 3) & ~3) * uint32_t(height);
    EXPECT_EQ(U32(b, 10), 14u + 40u + 4u * used);     // bits follow the colour table
    EXPECT_EQ(b.size(), 14u + 40u + 4u * used + rows);
    // The walk covers padding bytes too, so they must also stay below the colour count.
    for (size_t i = U32(b, 10); i < b.size(); ++i)
        ASSERT_LT(b[i], used) << "pixel index past the colour table at byte " << i;
}

TEST(ResourcePictures, ButtonFacesAreEightBitAndPressedDiffers) {
    const std::map<std::string, std::string> files = ScriptFiles("BITMAP");
    const struct { int id; const char* normal; int idDown; const char* pressed; } kFaces[] = {
        {IDB_QUIT, "IDB_QUIT", IDB_QUIT_DOWN, "IDB_QUIT_DOWN"},
        {IDB_CAPTURE_WINDOW, "IDB_CAPTURE_WINDOW", IDB_CAPTURE_WINDOW_DOWN, "IDB_CAPTURE_WINDOW_DOWN"},
        {IDB_CAPTURE_SCREEN, "IDB_CAPTURE_SCREEN", IDB_CAPTURE_SCREEN_DOWN, "IDB_CAPTURE_SCREEN_DOWN"},
        {IDB_SAVE_FILE, "IDB_SAVE_FILE", IDB_SAVE_FILE_DOWN, "IDB_SAVE_FILE_DOWN"},
        {IDB_OPEN, "IDB_OPEN", IDB_OPEN_DOWN, "IDB_OPEN_DOWN"},
        {IDB_PRINT, "IDB_PRINT", IDB_PRINT_DOWN, "IDB_PRINT_DOWN"},
        {IDB_SELECT_AREA, "IDB_SELECT_AREA", IDB_SELECT_AREA_DOWN, "IDB_SELECT_AREA_DOWN"},
        {IDB_EDIT, "IDB_EDIT", IDB_EDIT_DOWN, "IDB_EDIT_DOWN"},
    };
    for (const auto& f : kFaces) {
        // These checks must come before files.at, which throws for a name the script lacks.
        ASSERT_TRUE(files.count(f.normal)) << f.normal;
        ASSERT_TRUE(files.count(f.pressed)) << f.pressed;
        ExpectBmp8(kResDir / files.at(f.normal), 100, 35);
        ExpectBmp8(kResDir / files.at(f.pressed), 100, 35);
        // Whole files are compared, so a difference in the colour table alone is enough.
        EXPECT_NE(ReadAll(kResDir / files.at(f.normal)), ReadAll(kResDir / files.at(f.pressed)))
            << f.normal;
        EXPECT_NE(f.id, f.idDown);
    }
    ASSERT_TRUE(files.count("IDB_BUTTON_BLANK"));
    ExpectBmp8(kResDir / files.at("IDB_BUTTON_BLANK"), 100, 35);
}

TEST(ResourcePictures, SplashIsEightBit387By326) {
    const std::map<std::string, std::string> files = ScriptFiles("BITMAP");
    ASSERT_TRUE(files.count("IDB_SPLASH"));
    ExpectBmp8(kResDir / files.at("IDB_SPLASH"), 387, 326);
}

TEST(ResourcePictures, IconHoldsBothSizes) {
    const std::map<std::string, std::string> files = ScriptFiles("ICON");
    ASSERT_TRUE(files.count("IDI_TESSARY"));
    std::vector<uint8_t> b = ReadAll(kResDir / files.at("IDI_TESSARY"));
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(U16(b, 0), 0);
    EXPECT_EQ(U16(b, 2), 1);                          // icon, not cursor
    std::map<int, int> sizes;
    for (int i = 0; i < U16(b, 4); ++i) {
        // Entries of 16 bytes follow the 6-byte directory header, so the second one starts at 22.
        size_t e = 6 + 16 * size_t(i);
        ASSERT_LE(e + 16, b.size());
        uint32_t bytes = U32(b, e + 8), offset = U32(b, e + 12);
        // The sum is made in 64 bits; in 32 bits a large offset could wrap around and pass.
        ASSERT_LE(uint64_t(offset) + bytes, b.size());
        EXPECT_EQ(U32(b, offset), 40u);
        EXPECT_EQ(int32_t(U32(b, offset + 4)), b[e]);
        // The stored height counts the colour rows and the mask rows, so a 32-pixel image says 64.
        EXPECT_EQ(int32_t(U32(b, offset + 8)), 2 * b[e + 1]);   // image and mask
        ++sizes[b[e]];
    }
    // Indexing a size that was never counted inserts 0, so a missing image fails the check.
    EXPECT_GE(sizes[32], 1);
    EXPECT_GE(sizes[16], 1);
}

TEST(ResourceIds, KeepTheirNumbers) {
    // Other windows and the tests address these by number.
    EXPECT_EQ(IDD_ABOUTBOX, 100);
    EXPECT_EQ(IDD_TESSARY_DIALOG, 102);
    EXPECT_EQ(IDD_LEGAL, 214);
    EXPECT_EQ(IDS_ABOUTBOX, 101);
    EXPECT_EQ(IDI_TESSARY, 128);
    EXPECT_EQ(IDB_SPLASH, 146);
    EXPECT_EQ(IDM_TRAY, 204);
    EXPECT_EQ(IDM_MAIN, 210);
    EXPECT_EQ(IDC_CAPTURE_WINDOW, 1021);
    EXPECT_EQ(IDC_CAPTURE_SCREEN, 1022);
    EXPECT_EQ(IDC_SELECT_AREA, 1046);
    EXPECT_EQ(IDC_EDIT, 1051);
    EXPECT_EQ(IDM_ABOUTBOX, 16);
}

}  // namespace
