// Saving, opening and colour depth from Tessary's main window, driven as a user drives them:
// a window of ours with pure colour areas is captured with Capture Window, the depth is chosen
// in the Settings menu, Save File and Open run the common file dialog, where the robot picks the
// type in the type list, types a name and presses Enter. The files are checked with an
// independent decoder.
#include "tests/support/PatternSession.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;
using namespace tessary_e2e::pattern_session;

using Area = PatternArea;

// ---- Files ----

unsigned Le32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24;
}
unsigned Le16(const std::vector<unsigned char>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// ---- Driving Tessary ----

class SaveE2e : public PatternSession {
protected:
    using PatternSession::AnswerFileDialog;

    // The type (1-based, of BMP, JPEG, GIF and PNG; 0 leaves it), the name, Enter.
    void AnswerFileDialog(HWND dialog, int type, const std::string& name) {
        tessary_e2e::AnswerFileDialog(app_, dialog, type, 4, name);
    }

    void TypeName(HWND dialog, const std::string& name) { TypeFileName(app_, dialog, name); }
};

const char kJpegDepthText[] = "Color depth must be  at least 16 bit for JPG!\n\n     The image must be saved as a BMP";

TEST_F(SaveE2e, BmpAtEachDepthHasItsBitsTableAndColours) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    const std::string folder = TestFolder("save_e2e");
    struct Case {
        char menuKey;  // 0: the depth at start
        const char* name;
        unsigned bits;
        unsigned offBits;
    } cases[] = {
        {0, "start24", 24, 54},
        {'B', "eight", 8, 1078},
        {'4', "four", 4, 118},
        {'I', "sixteen", 24, 54},  // "16 Bit" saves at 24
        {'T', "again24", 24, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.menuKey) ChooseDepth(c.menuKey);
        ASSERT_NO_FATAL_FAILURE(Save(1, folder + c.name));
        const std::vector<unsigned char> file = WaitFile(folder + c.name + ".bmp");
        ASSERT_GT(file.size(), 54u);
        EXPECT_EQ('B', file[0]);
        EXPECT_EQ('M', file[1]);
        EXPECT_EQ(file.size(), Le32(file, 2)) << "bfSize";
        EXPECT_EQ(c.offBits, Le32(file, 10));
        EXPECT_EQ(static_cast<unsigned>(kPatternW), Le32(file, 18));
        EXPECT_EQ(static_cast<unsigned>(kPatternH), Le32(file, 22));
        EXPECT_EQ(c.bits, Le16(file, 28));
        const unsigned rowBytes = ((kPatternW * c.bits + 31) / 32) * 4;
        EXPECT_EQ(c.offBits + rowBytes * kPatternH, file.size());
        Picture picture;
        ASSERT_TRUE(Decode(file, &picture)) << stbi_failure_reason();
        ASSERT_EQ(kPatternW, picture.w);
        ASSERT_EQ(kPatternH, picture.h);
        if (c.bits == 24) {
            int wrong = 0;
            for (int y = 0; y < kPatternH; ++y)
                for (int x = 0; x < kPatternW; ++x)
                    if (picture.At(x, y) != PatternAt(x, y) && wrong++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << picture.At(x, y);
            EXPECT_EQ(0, wrong) << "every pixel as captured";
        } else {
            for (POINT p : kSamples)
                EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y)) << "pure colour at " << p.x << "," << p.y;
        }
    }
}

// Only the pixels away from the edges of the areas: JPEG's colour subsampling blurs edges.
bool NearAnEdge(int x, int y) {
    for (const Area& a : kAreas)
        for (int d = -2; d <= 2; ++d)
            if (x + d == a.rc.left || x + d == a.rc.right || y + d == a.rc.top || y + d == a.rc.bottom) return true;
    return false;
}

bool PaletteDisplay() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits < 16;
}

TEST_F(SaveE2e, JpegAtTwentyFourKeepsThePictureAndBelowSixteenIsRefused) {
    if (PaletteDisplay()) GTEST_SKIP() << "a palette display refuses JPEG at every depth (tested on its own)";
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    const std::string folder = TestFolder("save_e2e");
    ASSERT_NO_FATAL_FAILURE(ChooseDepth('I'));  // 16: the image is at 24, a JPEG may be saved
    ASSERT_NO_FATAL_FAILURE(Save(2, folder + "photo"));
    const std::vector<unsigned char> file = WaitFile(folder + "photo.jpg");
    Picture picture;
    ASSERT_TRUE(Decode(file, &picture)) << stbi_failure_reason();
    ASSERT_EQ(kPatternW, picture.w);
    ASSERT_EQ(kPatternH, picture.h);
    int wrong = 0;
    long total = 0;
    for (int y = 0; y < kPatternH; ++y)
        for (int x = 0; x < kPatternW; ++x) {
            const COLORREF got = picture.At(x, y), want = PatternAt(x, y);
            const int diff = std::abs(GetRValue(got) - GetRValue(want)) + std::abs(GetGValue(got) - GetGValue(want)) +
                             std::abs(GetBValue(got) - GetBValue(want));
            total += diff;
            if (!NearAnEdge(x, y) && diff > 12 && wrong++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got << ", not " << want;
        }
    EXPECT_EQ(0, wrong);
    EXPECT_LT(total / (kPatternW * kPatternH), 12) << "on average close to the capture";

    for (char key : {'B', '4'}) {
        SCOPED_TRACE(key);
        ASSERT_NO_FATAL_FAILURE(ChooseDepth(key));
        const std::string name = std::string("refused") + key;
        ASSERT_NO_FATAL_FAILURE(Save(2, folder + name));
        EXPECT_EQ(kJpegDepthText, AnswerBox(app_, "Color Error", IDOK));
        EXPECT_FALSE(Exists(folder + name + ".jpg"));
        EXPECT_FALSE(Exists(folder + name));
    }
}

TEST_F(SaveE2e, GifHasAFullTableItsTopLeftPixelFirstAndNeedsEightBits) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    const std::string folder = TestFolder("save_e2e");
    ASSERT_NO_FATAL_FAILURE(Save(3, folder + "picture"));  // typed without an extension
    const std::vector<unsigned char> file = WaitFile(folder + "picture.gif");
    ASSERT_GT(file.size(), 13u + 768u);
    EXPECT_EQ(0, std::memcmp(file.data(), "GIF87a", 6));
    EXPECT_EQ(0xF7, file[10]) << "a global table of 256 colours";
    Picture picture;
    ASSERT_TRUE(Decode(file, &picture)) << stbi_failure_reason();
    ASSERT_EQ(kPatternW, picture.w);
    ASSERT_EQ(kPatternH, picture.h);
    EXPECT_EQ(RGB(0, 0, 255), picture.At(0, 0)) << "the top-left pixel comes first";
    for (POINT p : kSamples) EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y)) << p.x << "," << p.y;

    // From 4 bits the user is asked; OK saves at 8 bits.
    ASSERT_NO_FATAL_FAILURE(ChooseDepth('4'));
    ASSERT_NO_FATAL_FAILURE(Save(3, folder + "fromfour"));
    EXPECT_EQ("Color depth must be 8 bits for GIF.", AnswerBox(app_, "", IDOK));
    const std::vector<unsigned char> eight = WaitFile(folder + "fromfour.gif");
    ASSERT_GT(eight.size(), 13u);
    EXPECT_EQ(0xF7, eight[10]);
    ASSERT_TRUE(Decode(eight, &picture));
    ASSERT_EQ(kPatternW, picture.w);
    ASSERT_EQ(kPatternH, picture.h);
    for (POINT p : kSamples) EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y)) << p.x << "," << p.y;

    // Cancel: "Try Again", and nothing is written.
    ASSERT_NO_FATAL_FAILURE(ChooseDepth('4'));
    ASSERT_NO_FATAL_FAILURE(Save(3, folder + "cancelled"));
    EXPECT_EQ("Color depth must be 8 bits for GIF.", AnswerBox(app_, "", IDCANCEL));
    EXPECT_EQ("Please try your save again as a bitmap.", AnswerBox(app_, "Try Again", IDOK));
    EXPECT_FALSE(Exists(folder + "cancelled.gif"));
    EXPECT_FALSE(Exists(folder + "cancelled"));
}

TEST_F(SaveE2e, NameIsTheDialogsFolderAndTitleWithTheExtensionAlwaysAppended) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    const std::string folder = TestFolder("save_e2e");
    const std::string shown = folder + "shown\\";
    const std::string other = folder + "other\\";
    CreateDirectoryA(shown.c_str(), nullptr);
    CreateDirectoryA(other.c_str(), nullptr);
    struct Case {
        const char* typed;
        const char* folder;   // where the file must be
        const char* written;  // under which name
    } cases[] = {
        {"title_only", "shown", "title_only.bmp"},
        {"twice.bmp", "shown", "twice.bmp.bmp"},  // a typed extension gets a second one
        {nullptr, "other", "typed_folder.bmp"},   // a full path to a folder the dialog does not show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(ClickButton(app_, IDC_SAVE_FILE));
        HWND dialog = WaitFileDialog();
        // The user first goes to the folder "shown" (typing it and Enter shows it).
        ASSERT_NO_FATAL_FAILURE(TypeName(dialog, shown));
        Tap(VK_RETURN);
        ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(dialog, 1, c.typed ? c.typed : other + "typed_folder"));
        const std::string where = std::string(c.folder) == "shown" ? shown : other;
        EXPECT_FALSE(WaitFile(where + c.written).empty()) << where + c.written;
        EXPECT_FALSE(Exists((where == shown ? other : shown) + c.written)) << "and nowhere else";
    }
}

TEST_F(SaveE2e, SecondCaptureAtAnotherDepthIsWhatIsSaved) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    const std::string folder = TestFolder("save_e2e");
    ASSERT_NO_FATAL_FAILURE(ChooseDepth('B'));
    pattern_.Invert();
    ASSERT_TRUE(WaitFor([&] { return pattern_.Shown(); }));
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    ASSERT_NO_FATAL_FAILURE(Save(1, folder + "second"));
    const std::vector<unsigned char> file = WaitFile(folder + "second.bmp");
    ASSERT_GT(file.size(), 54u);
    EXPECT_EQ(8u, Le16(file, 28));
    EXPECT_EQ(1078u, Le32(file, 10));
    Picture picture;
    ASSERT_TRUE(Decode(file, &picture));
    ASSERT_EQ(kPatternW, picture.w);
    ASSERT_EQ(kPatternH, picture.h);
    for (POINT p : kSamples) EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y)) << "inverted at " << p.x << "," << p.y;
}

TEST_F(SaveE2e, QuitPromptOkSavesThroughTheDialogCancelWritesNothing) {
    const std::string folder = TestFolder("save_e2e");
    struct Case {
        const char* what;
        bool saveFirst;
        int answer;  // to "Save Capture Before Exiting?"; 0: not asked
        const char* name;
    } cases[] = {
        {"OK saves", false, IDOK, "onquit"},
        {"Cancel quits", false, IDCANCEL, "notsaved"},
        {"after a save no question", true, 0, "savedbefore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartWithPattern());
        ASSERT_NO_FATAL_FAILURE(CapturePattern());
        if (c.saveFirst) {
            ASSERT_NO_FATAL_FAILURE(Save(1, folder + c.name));
            WaitFile(folder + c.name + std::string(".bmp"));
        }
        ASSERT_TRUE(ClickButton(app_, IDCANCEL));
        if (c.answer) {
            EXPECT_EQ("Save Capture Before Exiting?", AnswerBox(app_, "Save?", c.answer));
            if (c.answer == IDOK) {
                ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(WaitFileDialog(), 1, folder + c.name));
            }
        } else {
            EXPECT_TRUE(app_.Exited(15000));
        }
        EXPECT_TRUE(app_.Exited(15000));
        EXPECT_EQ(c.answer != IDCANCEL, Exists(folder + c.name + std::string(".bmp")));
        app_.Stop();
    }
}

// ---- Opening BMP files that the test makes ----

const int kOpenW = 91, kOpenH = 67;  // odd sizes: every row has padding

// The picture of the files to open: the same five colours in other places than the pattern's.
COLORREF OpenedAt(int x, int y) {
    if (x < 15 && y < 10) return RGB(0, 0, 255);
    if (y >= 50) return x < 30 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    return x < 60 ? RGB(0, 255, 0) : RGB(255, 0, 0);
}
// Its two-colour form for 1-bit files.
COLORREF OpenedMonoAt(int x, int y) {
    COLORREF c = OpenedAt(x, y);
    return c == RGB(255, 255, 255) || c == RGB(0, 255, 0) ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// A BMP file of w x h at bits (1, 4, 8: palette, 24: direct), pixels from colourOf; with or
// without the 14-byte file header.
std::vector<unsigned char> MakeBmp(int w, int h, int bits, bool fileHeader, COLORREF (*colourOf)(int, int)) {
    std::vector<COLORREF> palette;
    if (bits == 1) palette = {RGB(0, 0, 0), RGB(255, 255, 255)};
    else if (bits < 24)
        palette = {RGB(255, 255, 255), RGB(0, 0, 255), RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0)};
    const unsigned tableEntries = bits == 24 ? 0 : 1u << bits;
    const unsigned rowBytes = ((w * bits + 31) / 32) * 4;
    std::vector<unsigned char> out;
    auto put = [&](unsigned v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const unsigned offBits = 14 + 40 + tableEntries * 4;
    if (fileHeader) {
        out.push_back('B');
        out.push_back('M');
        put(offBits + rowBytes * h, 4);
        put(0, 4);
        put(offBits, 4);
    }
    put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(bits, 2), put(0, 4), put(rowBytes * h, 4);
    put(0, 4), put(0, 4), put(0, 4), put(0, 4);
    for (unsigned i = 0; i < tableEntries; ++i) {
        COLORREF c = i < palette.size() ? palette[i] : RGB(0, 0, 0);
        put(GetBValue(c), 1), put(GetGValue(c), 1), put(GetRValue(c), 1), put(0, 1);
    }
    for (int y = h - 1; y >= 0; --y) {
        std::vector<unsigned char> row(rowBytes, 0);
        for (int x = 0; x < w; ++x) {
            COLORREF c = colourOf(x, y);
            if (bits == 24) {
                row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
                continue;
            }
            unsigned index = 0;
            while (index < palette.size() && palette[index] != c) ++index;
            const int bit = x * bits;
            row[bit / 8] |= static_cast<unsigned char>(index << (8 - bits - bit % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

class OpenE2e : public SaveE2e {
protected:
    void Open(const std::string& path) {
        ASSERT_TRUE(ClickButton(app_, IDC_OPEN));
        ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(WaitFileDialog(), 0, path));
    }

    // Saves the current image as a 24-bit BMP and compares it with colourOf.
    void ExpectSavedPicture(const std::string& path, int w, int h, COLORREF (*colourOf)(int, int)) {
        ASSERT_NO_FATAL_FAILURE(Save(1, path));
        const std::vector<unsigned char> file = WaitFile(path + ".bmp");
        ASSERT_GT(file.size(), 54u);
        EXPECT_EQ(file.size(), Le32(file, 2)) << "the header's size matches the file";
        Picture picture;
        ASSERT_TRUE(Decode(file, &picture)) << stbi_failure_reason();
        ASSERT_EQ(w, picture.w);
        ASSERT_EQ(h, picture.h);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (picture.At(x, y) != colourOf(x, y) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << picture.At(x, y);
        EXPECT_EQ(0, wrong);
    }
};

TEST_F(OpenE2e, BmpFilesOfEveryDepthOpenIntoThePreviewAndSaveBackTheSamePixels) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    const std::string folder = TestFolder("save_e2e");
    struct Case {
        int bits;
        bool fileHeader;
        COLORREF (*colourOf)(int, int);
    } cases[] = {
        {24, true, OpenedAt}, {8, true, OpenedAt}, {4, true, OpenedAt}, {1, true, OpenedMonoAt},
        {24, false, OpenedAt}, {8, false, OpenedAt}, {4, false, OpenedAt}, {1, false, OpenedMonoAt},
    };
    for (const Case& c : cases) {
        const std::string name = "open" + std::to_string(c.bits) + (c.fileHeader ? "" : "_bare");
        SCOPED_TRACE(name);
        WriteBytes(folder + name + ".bmp", MakeBmp(kOpenW, kOpenH, c.bits, c.fileHeader, c.colourOf));
        ASSERT_NO_FATAL_FAILURE(Open(folder + name + ".bmp"));
        EXPECT_TRUE(WaitFor([&] { return PreviewShows(kOpenW, kOpenH, c.colourOf); }, 10000)) << "the preview shows it";
        ASSERT_NO_FATAL_FAILURE(ExpectSavedPicture(folder + name + "_saved", kOpenW, kOpenH, c.colourOf));
    }
}

TEST_F(OpenE2e, ALargeFileScrollsABadFileIsRefusedAndCancelChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    const std::string folder = TestFolder("save_e2e");
    WriteBytes(folder + "small.bmp", MakeBmp(kOpenW, kOpenH, 24, true, OpenedAt));
    ASSERT_NO_FATAL_FAILURE(Open(folder + "small.bmp"));
    ASSERT_TRUE(WaitFor([&] { return PreviewShows(kOpenW, kOpenH, OpenedAt); }, 10000));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(app_.Hwnd(), IDC_VSCROLL))) << "it fits: no scroll bars";

    // Not a bitmap: the reader says so and the current image stays.
    const std::vector<unsigned char> text = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p'};
    WriteBytes(folder + "bad.bmp", text);
    ASSERT_NO_FATAL_FAILURE(Open(folder + "bad.bmp"));
    EXPECT_EQ("Not A Valid DIB File!", AnswerBox(app_, "Tessary", IDOK));
    EXPECT_EQ("This is not a valid BITMAP file", AnswerBox(app_, "Tessary", IDOK));
    EXPECT_TRUE(WaitFor([&] { return PreviewShows(kOpenW, kOpenH, OpenedAt); }, 5000));
    ASSERT_NO_FATAL_FAILURE(ExpectSavedPicture(folder + "after_bad", kOpenW, kOpenH, OpenedAt));

    // Cancelled: nothing changes.
    ASSERT_TRUE(ClickButton(app_, IDC_OPEN));
    HWND dialog = WaitFileDialog();
    ASSERT_NE(nullptr, dialog);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000));
    ASSERT_NO_FATAL_FAILURE(ExpectSavedPicture(folder + "after_cancel", kOpenW, kOpenH, OpenedAt));

    // Larger than the pane: the preview shows its top-left corner with scroll bars.
    RECT pane = app_.PaneRect();
    const int bigW = pane.right - pane.left + 50, bigH = pane.bottom - pane.top + 40;
    WriteBytes(folder + "large.bmp", MakeBmp(bigW, bigH, 24, true, OpenedAt));
    ASSERT_NO_FATAL_FAILURE(Open(folder + "large.bmp"));
    EXPECT_TRUE(WaitFor([&] {
        return IsWindowVisible(GetDlgItem(app_.Hwnd(), IDC_VSCROLL)) && IsWindowVisible(GetDlgItem(app_.Hwnd(), IDC_HSCROLL));
    }, 10000)) << "scroll bars for a picture larger than the pane";
    EXPECT_TRUE(WaitFor([&] { return PreviewShows(bigW, bigH, OpenedAt); }, 10000));
}

// A 24-bit BMP of width x height whose top-left w x h corner colourOf paints; the rest of its
// pixels are a hole in the file (zeros, black), so that 300 MB cost no disk. False when it
// cannot be written.
bool WriteSparseBmp(const std::string& path, unsigned width, unsigned height, int w, int h,
                    COLORREF (*colourOf)(int, int)) {
    const unsigned long long row = (width * 3ull + 3) / 4 * 4, size = 54 + row * height;
    std::vector<unsigned char> head;
    auto put = [&](unsigned v, int n) {
        for (int i = 0; i < n; ++i) head.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    head.push_back('B'), head.push_back('M'), put(static_cast<unsigned>(size), 4), put(0, 4), put(54, 4);
    put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(24, 2), put(0, 4), put(0, 4);
    put(0, 4), put(0, 4), put(0, 4), put(0, 4);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    auto writeAt = [&](unsigned long long at, const std::vector<unsigned char>& bytes) {
        LARGE_INTEGER to;
        to.QuadPart = static_cast<LONGLONG>(at);
        DWORD written = 0;
        return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) &&
               WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    };
    bool ok = writeAt(0, head);
    for (int y = 0; y < h && ok; ++y) {
        std::vector<unsigned char> pixels;
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colourOf(x, y);
            pixels.push_back(GetBValue(c)), pixels.push_back(GetGValue(c)), pixels.push_back(GetRValue(c));
        }
        ok = writeAt(54 + row * (height - 1 - y), pixels);  // bottom-up
    }
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    ok = ok && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

// The picture of the desk file's corner: OpenedAt's areas, scaled up to fill the pane.
COLORREF DeskCornerAt(int x, int y) { return OpenedAt(x / 5, y / 5); }

// A desk of three 8K monitors, as Tessary captures and saves it, opens (it was refused as not a
// valid file); a picture beyond what the program can hold is told as too large and changes
// nothing.
TEST_F(OpenE2e, ADeskOfThreeEightKMonitorsOpensAndOneBeyondTheMemoryIsToldTooLarge) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    const std::string folder = TestFolder("save_e2e");
    const RECT pane = app_.PaneRect();
    const int pw = pane.right - pane.left, ph = pane.bottom - pane.top;
    ASSERT_TRUE(WriteSparseBmp(folder + "desk.bmp", 23040, 4320, pw, ph, DeskCornerAt));
    ASSERT_NO_FATAL_FAILURE(Open(folder + "desk.bmp"));
    auto cornerShown = [&] {
        for (int y = 2; y < ph - 2; y += 23)
            for (int x = 2; x < pw - 2; x += 31)
                if (ScreenPixel(pane.left + x, pane.top + y) != DeskCornerAt(x, y)) return false;
        return true;
    };
    EXPECT_TRUE(WaitFor(cornerShown, 60000)) << "the preview shows the desk's corner";
    EXPECT_TRUE(WaitFor([&] {
        return IsWindowVisible(GetDlgItem(app_.Hwnd(), IDC_VSCROLL)) && IsWindowVisible(GetDlgItem(app_.Hwnd(), IDC_HSCROLL));
    }, 10000)) << "with scroll bars";
    EXPECT_EQ(nullptr, app_.FindOwnWhere(kDialogClassName, "Tessary", [&](HWND hwnd) {
        return hwnd != app_.Hwnd() && GetDlgItem(hwnd, kMessageBoxText) != nullptr;
    })) << "no message";

    // 45000 x 45000 at one bit: 253 MB, which the reader takes, but 8 GB as the display holds it.
    std::vector<unsigned char> huge = {'B', 'M'};
    auto put = [&](unsigned v, int n) {
        for (int i = 0; i < n; ++i) huge.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    put(0, 4), put(0, 4), put(62, 4), put(40, 4), put(45000, 4), put(45000, 4), put(1, 2), put(1, 2);
    put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0xFFFFFF, 4);
    WriteBytes(folder + "huge.bmp", huge);
    ASSERT_NO_FATAL_FAILURE(Open(folder + "huge.bmp"));
    EXPECT_EQ("This picture is too large to open: there is not enough memory for it.", AnswerBox(app_, "Tessary", IDOK));
    EXPECT_TRUE(WaitFor(cornerShown, 10000)) << "the desk is still the picture";
    DeleteFileA((folder + "desk.bmp").c_str());
}

// BMP files as other programs write them: a header of 40 or 124 bytes (V5), rows top-down or
// bottom-up, 8-bit indices into a table after the header, 24-bit pixels, 16-bit 5-6-5 pixels
// with their masks (BI_BITFIELDS), or 1-bit Huffman 1-D, which the program cannot show.
enum class VariantPixels { Indexed8, Rgb24, Rgb565, Huffman };

// The picture of these files: OpenedAt's places with a mid tone instead of green that 5-6-5
// holds exactly (red 16 of 31, green 32 of 63, blue 8 of 31), so that a field read with the
// wrong mask shows.
const COLORREF kMidTone = RGB(132, 130, 66);
COLORREF VariantAt(int x, int y) {
    const COLORREF c = OpenedAt(x, y);
    return c == RGB(0, 255, 0) ? kMidTone : c;
}

std::vector<unsigned char> MakeVariantBmp(int w, int h, unsigned headerSize, bool topDown, VariantPixels kind,
                                          COLORREF (*colourOf)(int, int)) {
    const std::vector<COLORREF> palette = {RGB(255, 255, 255), RGB(0, 0, 255), RGB(0, 0, 0), RGB(255, 0, 0), kMidTone};
    const int bits = kind == VariantPixels::Indexed8 ? 8 : kind == VariantPixels::Rgb24 ? 24 : kind == VariantPixels::Rgb565 ? 16 : 1;
    const unsigned compression = kind == VariantPixels::Rgb565 || kind == VariantPixels::Huffman ? 3 : 0;
    const unsigned entries = kind == VariantPixels::Indexed8 ? static_cast<unsigned>(palette.size()) : 0;
    const unsigned masks = kind == VariantPixels::Rgb565 && headerSize == 40 ? 12 : 0;
    const unsigned rowBytes = ((w * bits + 31) / 32) * 4;
    const unsigned offBits = 14 + headerSize + masks + entries * 4;
    std::vector<unsigned char> out;
    auto put = [&](unsigned v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    out.push_back('B'), out.push_back('M'), put(offBits + rowBytes * h, 4), put(0, 4), put(offBits, 4);
    put(headerSize, 4), put(w, 4), put(topDown ? -h : h, 4), put(1, 2), put(bits, 2), put(compression, 4);
    put(rowBytes * h, 4), put(2835, 4), put(2835, 4), put(entries, 4), put(0, 4);
    const unsigned m565[] = {0xF800, 0x07E0, 0x001F};
    if (headerSize == 124) {
        for (unsigned m : m565) put(kind == VariantPixels::Rgb565 ? m : 0, 4);
        put(0, 4);                                        // alpha mask
        put(0x73524742, 4);                               // 'sRGB'
        for (int i = 0; i < 36 + 12; ++i) out.push_back(0);  // end points, gammas
        put(4, 4), put(0, 4), put(0, 4), put(0, 4);       // intent, no profile, reserved
    }
    if (masks)
        for (unsigned m : m565) put(m, 4);
    for (COLORREF c : std::vector<COLORREF>(palette.begin(), palette.begin() + entries))
        put(GetBValue(c), 1), put(GetGValue(c), 1), put(GetRValue(c), 1), put(0, 1);
    for (int i = 0; i < h; ++i) {
        const int y = topDown ? i : h - 1 - i;
        std::vector<unsigned char> row(rowBytes, 0);
        for (int x = 0; x < w && kind != VariantPixels::Huffman; ++x) {
            const COLORREF c = colourOf(x, y);
            if (kind == VariantPixels::Rgb24) {
                row[3 * x] = GetBValue(c), row[3 * x + 1] = GetGValue(c), row[3 * x + 2] = GetRValue(c);
            } else if (kind == VariantPixels::Rgb565) {
                const unsigned v = (GetRValue(c) >> 3) << 11 | (GetGValue(c) >> 2) << 5 | GetBValue(c) >> 3;
                row[2 * x] = static_cast<unsigned char>(v), row[2 * x + 1] = static_cast<unsigned char>(v >> 8);
            } else {
                unsigned index = 0;
                while (index < palette.size() && palette[index] != c) ++index;
                row[x] = static_cast<unsigned char>(index);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

TEST_F(OpenE2e, V5TopDownAnd565FilesOpenAndSaveBackTheirPictureAHuffmanFileIsRefused) {
    StartWithPattern();
    const std::string folder = TestFolder("save_e2e");
    struct Case {
        const char* name;
        unsigned headerSize;
        bool topDown;
        VariantPixels kind;
    } cases[] = {
        {"v5_table", 124, false, VariantPixels::Indexed8},
        {"top_down", 40, true, VariantPixels::Rgb24},
        {"rgb565", 40, false, VariantPixels::Rgb565},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder + c.name + ".bmp", MakeVariantBmp(kOpenW, kOpenH, c.headerSize, c.topDown, c.kind, VariantAt));
        Open(folder + c.name + ".bmp");
        EXPECT_TRUE(WaitFor([&] { return PreviewShows(kOpenW, kOpenH, VariantAt); }, 10000)) << "the preview shows it";
        ExpectSavedPicture(folder + c.name + "_saved", kOpenW, kOpenH, VariantAt);
    }

    // A kind of bitmap the program cannot show: its own message, and the image before it stays.
    WriteBytes(folder + "huffman.bmp", MakeVariantBmp(kOpenW, kOpenH, 40, false, VariantPixels::Huffman, VariantAt));
    const std::vector<unsigned char> before = ReadBytes(folder + "rgb565_saved.bmp");
    Open(folder + "huffman.bmp");
    EXPECT_EQ("Tessary cannot show this kind of BITMAP file", AnswerBox(app_, "Tessary", IDOK));
    EXPECT_TRUE(WaitFor([&] { return PreviewShows(kOpenW, kOpenH, VariantAt); }, 5000));
    ExpectSavedPicture(folder + "after_huffman", kOpenW, kOpenH, VariantAt);
    EXPECT_EQ(before, ReadBytes(folder + "after_huffman.bmp")) << "the same image as before, byte for byte";
}

// On a palette display (an 8-bit screen) BMP saves keep the colours the screen shows and JPEG is
// refused at every depth. Meaningful only there: run the end-to-end tests on an 8-bit screen.
TEST_F(SaveE2e, OnAPaletteDisplayBmpKeepsTheScreensColoursAndJpegIsRefused) {
    if (!PaletteDisplay()) GTEST_SKIP() << "the screen has no palette";
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    const std::string folder = TestFolder("save_e2e");
    const RECT rc = pattern_.Rect();
    std::vector<COLORREF> onScreen;
    for (POINT p : kSamples) onScreen.push_back(ScreenPixel(rc.left + p.x, rc.top + p.y));

    ASSERT_NO_FATAL_FAILURE(Save(1, folder + "palette"));
    Picture picture;
    ASSERT_TRUE(Decode(WaitFile(folder + "palette.bmp"), &picture)) << stbi_failure_reason();
    ASSERT_EQ(kPatternW, picture.w);
    ASSERT_EQ(kPatternH, picture.h);
    for (size_t i = 0; i < onScreen.size(); ++i)
        EXPECT_EQ(onScreen[i], picture.At(kSamples[i].x, kSamples[i].y)) << kSamples[i].x << "," << kSamples[i].y;

    for (char key : {'T', 'I', 'B', '4'}) {
        SCOPED_TRACE(key);
        ASSERT_NO_FATAL_FAILURE(ChooseDepth(key));
        const std::string name = std::string("jpeg") + key;
        ASSERT_NO_FATAL_FAILURE(Save(2, folder + name));
        EXPECT_EQ(kJpegDepthText, AnswerBox(app_, "Color Error", IDOK));
        EXPECT_FALSE(Exists(folder + name + ".jpg"));
    }
}

}  // namespace
