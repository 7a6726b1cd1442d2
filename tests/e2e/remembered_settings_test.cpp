// What Tessary remembers between runs and its quick save, driven as a user drives them: the
// depth chosen in the Settings menu and the folder and type of a Save come back after a
// restart (the Save dialog opens there, CTRL+S saves there), a damaged settings key gives the
// start values, and CTRL+S twice makes two files, never writing over one.
#include "tests/support/EditSteps.h"
#include "tests/support/PatternSession.h"
#include "tests/support/QuickSaves.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;
using namespace tessary_e2e::pattern_session;

// The PNG's colour type and bit depth (IHDR).
bool PngKind(const std::vector<unsigned char>& file, int* colourType, int* bitDepth) {
    if (file.size() < 33 || file[1] != 'P' || file[2] != 'N' || file[3] != 'G') return false;
    *bitDepth = file[24];
    *colourType = file[25];
    return true;
}

class RememberedE2e : public PatternSession {
protected:
    void SetUp() override { DeleteQuickSaves(PicturesFolder()); }
    void TearDown() override {
        PatternSession::TearDown();
        DeleteQuickSaves(PicturesFolder());
    }

    void QuickSave() {
        ASSERT_TRUE(app_.Foreground());
        PressCombination({VK_CONTROL, 'S'});
    }

    // Waits for n files of the quick save in folder and gives them.
    std::set<std::string> WaitQuickSaves(const std::string& folder, const char* ext, size_t n) {
        std::set<std::string> names;
        WaitFor([&] { return (names = QuickSaves(folder, ext)).size() >= n; }, 15000);
        return names;
    }

    void Restart() {
        app_.Stop();
        ASSERT_TRUE(app_.Start());
    }
};

TEST_F(RememberedE2e, DepthFolderAndTypeComeBackAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    ChooseDepth('B');
    const std::string folder = TestFolder("remembered");
    ASSERT_NO_FATAL_FAILURE(Save(4, folder + "\\first"));
    WaitFile(folder + "\\first.png");

    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());

    // CTRL+S: in that folder, as PNG, at 8 bits (a palette PNG): the depth chosen last time.
    // (The menu's check marks live in Tessary's process, where this test cannot read them.)
    ASSERT_NO_FATAL_FAILURE(QuickSave());
    const std::set<std::string> saved = WaitQuickSaves(folder, ".png", 1);
    ASSERT_EQ(1u, saved.size()) << "one quick save in the last Save folder";
    int colourType = 0, bitDepth = 0;
    ASSERT_TRUE(PngKind(WaitFile(folder + "\\" + *saved.begin()), &colourType, &bitDepth));
    EXPECT_EQ(3, colourType) << "a palette PNG: the remembered 8 bits";
    EXPECT_EQ(8, bitDepth);
    EXPECT_TRUE(QuickSaves(PicturesFolder(), ".png").empty()) << "nothing in Pictures";

    // Save File opens in that folder with PNG chosen: a bare name lands there as PNG.
    ASSERT_TRUE(ClickButton(app_, IDC_SAVE_FILE));
    HWND dialog = WaitFileDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(3, SendMessageA(GetDlgItem(dialog, kTypeList), CB_GETCURSEL, 0, 0)) << "PNG offered first";
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(dialog, 0, 4, "second"));
    EXPECT_FALSE(WaitFile(folder + "\\second.png").empty()) << "saved in the remembered folder";
}

TEST_F(RememberedE2e, DamagedSettingsKeyGivesTheStartValues) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tessary", 0, nullptr, 0, KEY_SET_VALUE,
                                             nullptr, &key, nullptr));
    const wchar_t depth[] = L"eight";
    RegSetValueExW(key, L"ColorDepth", 0, REG_SZ, reinterpret_cast<const BYTE*>(depth), sizeof depth);
    const BYTE junk[5] = {0xde, 0xad, 0xbe, 0xef, 0};
    RegSetValueExW(key, L"SaveFolder", 0, REG_BINARY, junk, sizeof junk);
    const DWORD type = 99;
    RegSetValueExW(key, L"SaveType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof type);
    RegCloseKey(key);

    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    // No folder stored: the user's Pictures folder, as PNG at the start's 24 bits.
    ASSERT_NO_FATAL_FAILURE(QuickSave());
    const std::set<std::string> saved = WaitQuickSaves(PicturesFolder(), ".png", 1);
    ASSERT_EQ(1u, saved.size());
    int colourType = 0, bitDepth = 0;
    ASSERT_TRUE(PngKind(WaitFile(PicturesFolder() + "\\" + *saved.begin()), &colourType, &bitDepth));
    EXPECT_EQ(2, colourType) << "a truecolour PNG";
}

// Names of the next seconds taken already, then CTRL+S twice: two new files with the counter,
// the files that were there untouched, and each new one the captured picture.
TEST_F(RememberedE2e, QuickSaveTwiceMakesTwoFilesAndWritesOverNone) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    const std::string pictures = PicturesFolder();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME ft{};
    SystemTimeToFileTime(&now, &ft);
    std::set<std::string> placed;
    for (int s = 0; s < 30; ++s) {
        ULARGE_INTEGER t{};
        t.LowPart = ft.dwLowDateTime;
        t.HighPart = ft.dwHighDateTime;
        t.QuadPart += static_cast<ULONGLONG>(s) * 10000000ull;
        FILETIME f{t.LowPart, t.HighPart};
        SYSTEMTIME at{};
        FileTimeToSystemTime(&f, &at);
        char name[64];
        wsprintfA(name, "Tessary %04d-%02d-%02d %02d-%02d-%02d.png", at.wYear, at.wMonth, at.wDay, at.wHour, at.wMinute,
                  at.wSecond);
        HANDLE file = CreateFileA((pictures + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        CloseHandle(file);
        placed.insert(name);
    }
    ASSERT_NO_FATAL_FAILURE(QuickSave());
    ASSERT_NO_FATAL_FAILURE(QuickSave());
    const std::set<std::string> all = WaitQuickSaves(pictures, ".png", placed.size() + 2);
    ASSERT_EQ(placed.size() + 2, all.size());
    int countered = 0;
    for (const std::string& name : all) {
        if (placed.count(name)) {
            EXPECT_TRUE(ReadBytes(pictures + "\\" + name).empty()) << name << " was written over";
            continue;
        }
        const std::vector<unsigned char> bytes = WaitFile(pictures + "\\" + name);
        if (name.find(" (") != std::string::npos) ++countered;
        Picture picture;
        ASSERT_TRUE(Decode(bytes, &picture)) << name;
        EXPECT_EQ(kPatternW, picture.w);
        EXPECT_EQ(kPatternH, picture.h);
        for (POINT p : kSamples) EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y)) << name;
    }
    EXPECT_EQ(2, countered) << "both saves took a name with a counter";
}

// CTRL+S in an edit window: its picture, saved by the main window without a dialog.
TEST_F(RememberedE2e, QuickSaveInAnEditWindowSavesItsPicture) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    edit_steps::EditRobot robot(app_);
    HWND edit = robot.PressEdit();
    ASSERT_NE(nullptr, edit) << "an edit window opens";
    robot.Settle();
    ASSERT_TRUE(app_.Foreground(edit));
    PressCombination({VK_CONTROL, 'S'});
    const std::set<std::string> saved = WaitQuickSaves(PicturesFolder(), ".png", 1);
    ASSERT_EQ(1u, saved.size()) << "one file in Pictures";
    Picture picture;
    ASSERT_TRUE(Decode(WaitFile(PicturesFolder() + "\\" + *saved.begin()), &picture));
    EXPECT_EQ(kPatternW, picture.w);
    EXPECT_EQ(kPatternH, picture.h);
    for (POINT p : kSamples) EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y));
    EXPECT_EQ(nullptr, app_.FindOwnWhere(kDialogClassName, nullptr, [](HWND hwnd) {
        return GetDlgItem(hwnd, kNameCombo) || GetDlgItem(hwnd, kNameEdit);
    })) << "no dialog";
    robot.QuitEdit(edit);
}

}  // namespace
