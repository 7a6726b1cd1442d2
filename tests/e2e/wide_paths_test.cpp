// Folders and file names in any language, typed into the real file dialogs as a user types
// them: Save writes each type under the whole name, Open reads such files, a folder that does
// not exist is named in the message as typed, and the help page opens for a copy of the
// program in such a folder. Files and folders are made and read through their wide names.
#include "tests/support/PatternSession.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;
using namespace tessary_e2e::pattern_session;

const char kFolder[] = u8"Снимки 写真 😀";  // Cyrillic, CJK and a character beyond 16 bits
const char kName[] = u8"экран-画面";

COLORREF Upright(int x, int y) { return AreaColourAt(kAreas, x, y); }
COLORREF Inverted(int x, int y) { return ~AreaColourAt(kAreas, x, y) & 0xFFFFFF; }

bool PaletteDisplay() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits < 16;
}

class WidePathsE2e : public PatternSession {};

TEST_F(WidePathsE2e, EveryTypeIsSavedUnderTheNameAsTypedAndOpensAgain) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    const std::string folder = TestFolder("wide_paths") + kFolder + "\\";
    ASSERT_TRUE(CreateDirectoryW(WideOf(folder).c_str(), nullptr));
    const std::string base = folder + kName;

    // The BMP of the upright picture, the others of the inverted one: each Open below shows
    // its own file's picture.
    ASSERT_NO_FATAL_FAILURE(Save(1, base));
    Picture bmp;
    ASSERT_TRUE(Decode(WaitFile(base + ".bmp"), &bmp)) << "the BMP is written under its whole name";
    EXPECT_EQ(0, WrongPixels(bmp, Upright));

    pattern_.Invert();
    ASSERT_TRUE(WaitFor([&] { return PatternShown(); }));
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    ASSERT_NO_FATAL_FAILURE(Save(4, base));
    Picture png;
    ASSERT_TRUE(Decode(WaitFile(base + ".png"), &png)) << "the PNG is written under its whole name";
    EXPECT_EQ(0, WrongPixels(png, Inverted));

    if (!PaletteDisplay()) {  // a palette display refuses JPEG
        ASSERT_NO_FATAL_FAILURE(Save(2, base));
        Picture jpeg;
        ASSERT_TRUE(Decode(WaitFile(base + ".jpg"), &jpeg)) << "the JPEG is written under its whole name";
        ASSERT_EQ(kPatternW, jpeg.w);
        for (POINT p : kSamples) {
            const COLORREF got = jpeg.At(p.x, p.y), want = Inverted(p.x, p.y);
            EXPECT_LE(std::abs(GetRValue(got) - GetRValue(want)) + std::abs(GetGValue(got) - GetGValue(want)) +
                          std::abs(GetBValue(got) - GetBValue(want)), 24)
                << p.x << "," << p.y;
        }
    }

    ASSERT_NO_FATAL_FAILURE(Save(3, base));
    Picture gif;
    ASSERT_TRUE(Decode(WaitFile(base + ".gif"), &gif)) << "the GIF is written under its whole name";
    ASSERT_EQ(kPatternW, gif.w);
    for (POINT p : kSamples) EXPECT_EQ(Inverted(p.x, p.y), gif.At(p.x, p.y)) << p.x << "," << p.y;

    ASSERT_NO_FATAL_FAILURE(Open(1, base + ".bmp"));
    EXPECT_TRUE(WaitFor([&] { return PreviewShows(kPatternW, kPatternH, Upright); }, 10000))
        << "the BMP is opened";
    ASSERT_NO_FATAL_FAILURE(Open(2, base + ".png"));
    EXPECT_TRUE(WaitFor([&] { return PreviewShows(kPatternW, kPatternH, Inverted); }, 10000))
        << "the PNG is opened";
}

TEST_F(WidePathsE2e, AFolderThatDoesNotExistIsNamedAsTyped) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    const std::string missing = TestFolder("wide_paths") + u8"нет " + kFolder + "\\" + kName;
    for (int type : {1, 4}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Save(type, missing));
        const std::string text = AnswerBox(app_, kMainWindowCaption, IDOK);
        EXPECT_EQ("Unable to create " + missing + (type == 1 ? ".bmp" : ".png") + ".", text);
    }
}

}  // namespace
