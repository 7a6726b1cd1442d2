// The Save command and the colour-depth commands on a small world of their own: the image DCs
// with a known picture, a main window with the depth menu, the save dialog and the message
// boxes replaced by the test. The background GIF job is held at its start by a gate, so that
// what happens while it runs is tested without racing it.
#include "app/AppGlobals.h"
#include "app/ColorDepth.h"
#include "app/GifJob.h"
#include "app/SaveCommand.h"
#include "image/PackedDib.h"
#include "app/SaveState.h"
#include "app/Settings.h"
#include "app/SettingsStore.h"
#include "app/res/resource.h"
#include "base/Messages.h"
#include "base/Utf8Path.h"
#include "image/PngOpen.h"
#include "image/SaveFile.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/TestFiles.h"
#include "tests/win/image_fixture.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using imagetest::ImageWorld;
using tessary_e2e::DeleteTree;
using tessary_e2e::Decode;
using tessary_e2e::Exists;
using tessary_e2e::Picture;
using tessary_e2e::ReadBytes;

// ---- What the user is told and answers ----
std::vector<MessageRequest> s_boxes;
std::vector<int> s_answers;  // answers to give, in order; IDOK when none is left

int RecordBox(const MessageRequest& request) {
    s_boxes.push_back(request);
    if (s_answers.empty()) return IDOK;
    int answer = s_answers.front();
    s_answers.erase(s_answers.begin());
    return answer;
}

// ---- The save dialog's answer ----
SaveDialogAnswer s_dialog;
int s_dialogRuns = 0;
SaveDialogAnswer AnswerDialog() {
    ++s_dialogRuns;
    return s_dialog;
}

// ---- The job's gate: the job waits until the test opens it ----
HANDLE s_gateOpen = nullptr;
std::atomic<bool> s_jobAtGate{false};
void HoldJob() {
    s_jobAtGate = true;
    WaitForSingleObject(s_gateOpen, 20000);
}

// ---- The main window: its depth menu, and the job's end as it arrives ----
std::atomic<DWORD> s_doneThread{0};
int s_doneCount = 0;
LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == kGifJobDoneCommand) {
        s_doneThread = GetCurrentThreadId();
        ++s_doneCount;
        OnGifJobDone();
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class SaveCommand : public ImageWorld {
protected:
    void SetUp() override {
        ImageWorld::SetUp();
        m_hwnd = imagetest::MainWindowWithDepthMenu("TessarySaveTestMain", "Save test", MainProc);
        ASSERT_NE(nullptr, m_hwnd);
        g_bHaveImage = true;
        g_bUnsaved = true;
        g_b8BitMode = false;
        g_bGifIdle = true;
        s_boxes.clear();
        s_answers.clear();
        s_dialogRuns = 0;
        s_doneCount = 0;
        s_doneThread = 0;
        s_jobAtGate = false;
        m_previousSink = SetMessageSink(RecordBox);
        m_previousRunner = SetSaveDialogRunner(AnswerDialog);

        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        m_folder = std::string(temp) + "tessary_save_test_" + std::to_string(GetCurrentProcessId()) + "\\";
        DeleteTree(m_folder);
        CreateDirectoryA(m_folder.c_str(), nullptr);
    }

    void TearDown() override {
        if (s_gateOpen) SetEvent(s_gateOpen);
        FinishGifJob();
        SetGifJobGate(nullptr);
        if (s_gateOpen) CloseHandle(s_gateOpen);
        s_gateOpen = nullptr;
        PumpMessages();
        SetSaveDialogRunner(m_previousRunner);
        SetMessageSink(m_previousSink);
        DestroyWindow(m_hwnd);
        g_bHaveImage = false;
        g_bGifIdle = true;
        g_b8BitMode = false;
        DeleteTree(m_folder);
        ImageWorld::TearDown();
    }

    void Choose(const std::string& name, int type) {
        s_dialog = SaveDialogAnswer{};
        s_dialog.result = IDOK;
        s_dialog.pathName = m_folder + name;
        s_dialog.fileName = name;
        s_dialog.filterIndex = type;
    }

    UINT Checked() const {
        UINT checked = 0;
        for (UINT id : {IDM_DEPTH_4, IDM_DEPTH_8, IDM_DEPTH_16, IDM_DEPTH_24})
            if (GetMenuState(GetMenu(m_hwnd), id, MF_BYCOMMAND) & MF_CHECKED) checked = checked ? 1 : id;
        return checked;  // 1 when more than one item is checked
    }

    // Four plain quadrants, red at the top left: a picture JPEG can keep.
    static COLORREF Quadrants(int x, int y) {
        if (y < kH / 2) return x < kW / 2 ? RGB(255, 0, 0) : RGB(0, 200, 0);
        return x < kW / 2 ? RGB(0, 0, 255) : RGB(250, 250, 250);
    }

    void HoldNextJob() {
        s_gateOpen = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        SetGifJobGate(HoldJob);
    }

    HWND m_hwnd = nullptr;
    std::string m_folder;
    MessageSink m_previousSink = nullptr;
    SaveDialogRunner m_previousRunner = nullptr;
};

// ---- Colour-depth commands ----

TEST_F(SaveCommand, DepthCommandsSetChecksModeAndDepthsAsTheirTableSays) {
    struct Step {
        UINT command;
        int depth;
        bool eightBitMode;
        int lastDepth;
        WORD renderedBits;
    } steps[] = {
        {IDM_DEPTH_8, 8, true, 8, 8},     // 8 records its own depth, last
        {IDM_DEPTH_4, 4, false, 8, 4},    // the others the depth they replace, first
        {IDM_DEPTH_16, 24, false, 4, 24}, // the check shows 16, the image is at 24
        {IDM_DEPTH_24, 24, false, 24, 24},
        {IDM_DEPTH_4, 4, false, 24, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        ApplyColorDepthCommand(m_hwnd, s.command);
        EXPECT_EQ(s.command, Checked());
        EXPECT_EQ(s.depth, g_iColorDepth);
        EXPECT_EQ(s.eightBitMode, g_b8BitMode);
        EXPECT_EQ(s.lastDepth, g_iLastDepth);
        ASSERT_NE(nullptr, g_lpDib2);
        EXPECT_EQ(s.renderedBits, g_lpDib2->bmiHeader.biBitCount) << "the image is re-rendered";
    }
}

TEST_F(SaveCommand, DepthCommandWithoutAnImageChangesOnlyTheState) {
    DibFree(g_hDib);
    g_hDib = nullptr;
    g_lpDib = nullptr;
    ApplyColorDepthCommand(m_hwnd, IDM_DEPTH_8);
    EXPECT_EQ(IDM_DEPTH_8, Checked());
    EXPECT_EQ(8, g_iColorDepth);
    EXPECT_TRUE(g_b8BitMode);
    EXPECT_EQ(nullptr, g_lpDib2) << "nothing rendered";
}

// ---- The Save command's branches ----

TEST_F(SaveCommand, EachRefusalShowsItsBoxAndWritesNothing) {
    struct Case {
        const char* what;
        bool haveImage;
        int depth;
        int type;
        std::vector<int> answers;
        std::vector<std::pair<std::string, std::string>> boxes;  // text, caption
        int dialogRuns;
    } cases[] = {
        {"no image", false, 24, SAVE_BMP, {}, {{kNothingToSaveText, "Error"}}, 0},
        {"JPEG at 8 bits", true, 8, SAVE_JPEG, {}, {{kJpegDepthText, "Color Error"}}, 1},
        {"JPEG at 4 bits", true, 4, SAVE_JPEG, {}, {{kJpegDepthText, "Color Error"}}, 1},
        {"GIF at 4 bits, Cancel", true, 4, SAVE_GIF, {IDCANCEL},
         {{kGifDepthText, ""}, {kTryAgainText, "Try Again"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_boxes.clear();
        s_answers = c.answers;
        s_dialogRuns = 0;
        g_bHaveImage = c.haveImage;
        g_iColorDepth = c.depth;
        g_bUnsaved = true;
        Choose("refused", c.type);
        RunSaveCommand(m_hwnd);
        ASSERT_EQ(c.boxes.size(), s_boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(c.boxes[i].first, s_boxes[i].text);
            EXPECT_EQ(c.boxes[i].second, s_boxes[i].caption);
        }
        EXPECT_EQ(c.dialogRuns, s_dialogRuns);
        for (const char* ext : {"", ".bmp", ".jpg", ".gif"})
            EXPECT_FALSE(Exists(m_folder + "refused" + ext)) << ext;
        EXPECT_EQ(c.depth, g_iColorDepth) << "a refused save keeps the depth";
        EXPECT_TRUE(g_bGifIdle);
        EXPECT_FALSE(g_bGifBusy);
    }
}

TEST_F(SaveCommand, CancelledDialogStillCountsAsSaved) {
    s_dialog = SaveDialogAnswer{};
    s_dialog.result = IDCANCEL;
    RunSaveCommand(m_hwnd);
    EXPECT_EQ(1, s_dialogRuns);
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_FALSE(g_bUnsaved) << "the exit prompt does not ask again";
}

TEST_F(SaveCommand, BmpAtSixteenBitsIsWrittenAtTwentyFourUnderTheDialogsFolder) {
    ApplyColorDepthCommand(m_hwnd, IDM_DEPTH_16);
    g_iColorDepth = 16;  // as an edit window may leave it
    Choose("sixteen.bmp", SAVE_BMP);
    RunSaveCommand(m_hwnd);
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_EQ(24, g_iColorDepth);
    const std::vector<unsigned char> file = ReadBytes(m_folder + "sixteen.bmp.bmp");
    ASSERT_EQ(14u + 40u + DibRowBytes(kW, 24) * kH, file.size()) << "the extension is appended";
    EXPECT_EQ(24, file[28] | file[29] << 8);
    EXPECT_FALSE(g_bUnsaved);
}

TEST_F(SaveCommand, GifFromFourBitsWithOkIsSavedAtEight) {
    ApplyColorDepthCommand(m_hwnd, IDM_DEPTH_4);
    s_answers = {IDOK};
    Choose("four", SAVE_GIF);
    RunSaveCommand(m_hwnd);
    ASSERT_EQ(1u, s_boxes.size());
    EXPECT_EQ(kGifDepthText, s_boxes[0].text);
    FinishGifJob();
    EXPECT_EQ(8, g_iColorDepth);
    EXPECT_TRUE(g_b8BitMode);
    EXPECT_EQ(IDM_DEPTH_8, Checked());
    const std::vector<unsigned char> file = ReadBytes(m_folder + "four.gif");
    ASSERT_GT(file.size(), 13u + 768u);
    EXPECT_EQ(0, std::memcmp(file.data(), "GIF87a", 6));
    EXPECT_EQ(0xF7, file[10]) << "a 256-entry colour table";
}

TEST_F(SaveCommand, JpegMovesTheCheckToTwentyFourAndKeepsThePicture) {
    if (g_bPaletteDevice) GTEST_SKIP() << "a palette display refuses JPEG";
    // A picture JPEG can keep: four plain quadrants, red at the top left.
    imagetest::PaintBitmap(g_hdcScreen, static_cast<HBITMAP>(GetCurrentObject(g_hdcImage2, OBJ_BITMAP)), kW, kH,
                           Quadrants);
    ApplyColorDepthCommand(m_hwnd, IDM_DEPTH_16);
    Choose("photo", SAVE_JPEG);
    RunSaveCommand(m_hwnd);
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_EQ(IDM_DEPTH_24, Checked());
    EXPECT_EQ(24, g_iColorDepth);
    EXPECT_FALSE(g_b8BitMode);
    const std::vector<unsigned char> file = ReadBytes(m_folder + "photo.jpg");
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 3);
    ASSERT_NE(nullptr, pixels) << stbi_failure_reason();
    ASSERT_EQ(kW, w);
    ASSERT_EQ(kH, h);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (std::abs(x - kW / 2) < 3 || std::abs(y - kH / 2) < 3) continue;  // edges blur
            const unsigned char* p = pixels + 3 * (y * kW + x);
            const COLORREF want = Quadrants(x, y);
            if (std::abs(p[0] - GetRValue(want)) + std::abs(p[1] - GetGValue(want)) + std::abs(p[2] - GetBValue(want)) > 12 &&
                wrong++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    stbi_image_free(pixels);
    EXPECT_EQ(0, wrong) << "the picture, top row first";
}

// Colour of pixel (x, y), counted from the top, of a packed image at any depth it can hold.
COLORREF PackedPixel(const BITMAPINFO* dib, int x, int y) {
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    const BYTE* row = DibBits(&h) + static_cast<size_t>(h.biHeight - 1 - y) * DibRowBytes(h.biWidth, h.biBitCount);
    if (h.biBitCount == 24) return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    const int index = h.biBitCount == 8 ? row[x] : x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    const RGBQUAD& q = dib->bmiColors[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

TEST_F(SaveCommand, PngAtEveryDepthIsThePictureAsTheBmpSaveWritesIt) {
    struct Case {
        UINT command;
        int depth;      // of the image written
        int pngDepth;   // IHDR bit depth
        int pngType;    // IHDR colour type: 2 RGB, 3 palette
    } cases[] = {{IDM_DEPTH_24, 24, 8, 2}, {IDM_DEPTH_16, 24, 8, 2}, {IDM_DEPTH_8, 8, 8, 3}, {IDM_DEPTH_4, 4, 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        s_boxes.clear();
        ApplyColorDepthCommand(m_hwnd, c.command);
        Choose("shot" + std::to_string(c.command), SAVE_PNG);
        RunSaveCommand(m_hwnd);
        EXPECT_TRUE(s_boxes.empty());
        EXPECT_FALSE(g_bUnsaved);
        ASSERT_EQ(c.depth, g_lpDib->bmiHeader.biBitCount) << "the current image at the depth saved";
        const std::vector<unsigned char> file = ReadBytes(m_folder + "shot" + std::to_string(c.command) + ".png");
        ASSERT_GT(file.size(), 33u) << "the extension is appended";
        EXPECT_EQ(0, std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(c.pngDepth, file[24]);
        EXPECT_EQ(c.pngType, file[25]);
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 3);
        ASSERT_NE(nullptr, pixels) << stbi_failure_reason();
        ASSERT_EQ(kW, w);
        ASSERT_EQ(kH, h);
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const unsigned char* p = pixels + 3 * (y * kW + x);
                if (RGB(p[0], p[1], p[2]) != PackedPixel(g_lpDib, x, y) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        stbi_image_free(pixels);
        EXPECT_EQ(0, wrong) << "the image at the chosen depth, top row first";
    }
}

// The file header is the one the save prepared for the image as it was made: its bits lie after
// the full colour table, whatever GetDIBits has since put in the image's biClrUsed.
TEST_F(SaveCommand, BmpAtEachDepthCarriesThePreparedFileHeader) {
    for (UINT command : {IDM_DEPTH_4, IDM_DEPTH_8, IDM_DEPTH_24}) {
        SCOPED_TRACE(command);
        s_boxes.clear();
        ApplyColorDepthCommand(m_hwnd, command);
        Choose("header" + std::to_string(command), SAVE_BMP);
        RunSaveCommand(m_hwnd);
        EXPECT_TRUE(s_boxes.empty());
        const std::vector<unsigned char> file = ReadBytes(m_folder + "header" + std::to_string(command) + ".bmp");
        ASSERT_GE(file.size(), sizeof(BITMAPFILEHEADER));
        EXPECT_EQ(0, std::memcmp(file.data(), &g_bmfHeader, sizeof(BITMAPFILEHEADER)))
            << "offset " << (file[10] | file[11] << 8) << ", prepared " << g_bmfHeader.bfOffBits
            << ", biClrUsed " << g_lpDib->bmiHeader.biClrUsed;
    }
}

TEST_F(SaveCommand, PngThatCannotBeCreatedIsToldAsBmpIsAndNothingIsLeft) {
    s_dialog = SaveDialogAnswer{};
    s_dialog.result = IDOK;
    s_dialog.pathName = m_folder + "missing\\shot";
    s_dialog.fileName = "shot";
    s_dialog.filterIndex = SAVE_PNG;
    RunSaveCommand(m_hwnd);
    const std::string path = m_folder + "missing\\shot.png";
    ASSERT_EQ(1u, s_boxes.size());
    EXPECT_EQ("Unable to create " + path + ".", s_boxes[0].text);
    EXPECT_EQ(MessageOwner::App, s_boxes[0].owner);
    EXPECT_FALSE(Exists(path));
}

TEST_F(SaveCommand, ABmpSaveThatFailsIsToldOnceByTheCommand) {
    struct Case {
        const char* what;
        bool withImage;
        const char* folder;  // under the test's folder; "missing\\" does not exist
        std::string (*text)(const std::string& path);
        MessageOwner owner;
    };
    const Case cases[] = {
        {"a file that cannot be created", true, "missing\\", [](const std::string& path) {
             return "Unable to create " + path + ".";
         }, MessageOwner::App},
        {"no current image", false, "", [](const std::string&) { return std::string("lpBI==NULL!"); },
         MessageOwner::MainWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.withImage) {
            DibFree(g_hDib);
            g_hDib = nullptr;
            g_lpDib = nullptr;
        }
        s_boxes.clear();
        Choose(std::string(c.folder) + "shot", SAVE_BMP);
        s_dialog.fileName = "shot";  // the dialog's title has no folder
        RunSaveCommand(m_hwnd);
        const std::string path = m_folder + c.folder + "shot.bmp";
        ASSERT_EQ(1u, s_boxes.size());
        EXPECT_EQ(c.text(path), s_boxes[0].text);
        EXPECT_EQ(c.owner, s_boxes[0].owner);
        EXPECT_EQ(std::string(), s_boxes[0].caption);
    }
}

// ---- The background GIF job ----

TEST_F(SaveCommand, SaveDuringAGifJobIsBusyAndTheJobWritesThePictureItTook) {
    HoldNextJob();
    Choose("held", SAVE_GIF);
    RunSaveCommand(m_hwnd);
    ASSERT_TRUE(WaitFor([] { return s_jobAtGate.load(); }, 10000)) << "the job started";
    EXPECT_FALSE(g_bGifIdle);
    EXPECT_TRUE(g_bGifBusy);
    EXPECT_EQ(IDM_DEPTH_8, Checked());
    EXPECT_FALSE(g_bUnsaved);

    // The picture the job must write: the 8-bit image as it was when the save was made.
    ASSERT_NE(nullptr, g_lpDib);
    ASSERT_EQ(8, g_lpDib->bmiHeader.biBitCount);
    std::vector<COLORREF> taken(kW * kH);
    const DWORD stride = DibRowBytes(kW, 8);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const RGBQUAD& q = g_lpDib->bmiColors[DibBits(&g_lpDib->bmiHeader)[(kH - 1 - y) * stride + x]];
            taken[y * kW + x] = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        }
    // Meanwhile the user goes on: the image the job took from is changed (as a new capture
    // would replace it), and every save, of any type, is refused.
    std::memset(g_lpDib->bmiColors, 0, 256 * sizeof(RGBQUAD));
    std::memset(DibBits(&g_lpDib->bmiHeader), 7, stride * kH);
    for (int type : {SAVE_BMP, SAVE_JPEG, SAVE_GIF, SAVE_PNG}) {
        SCOPED_TRACE(type);
        s_boxes.clear();
        Choose("second", type);
        RunSaveCommand(m_hwnd);
        ASSERT_EQ(1u, s_boxes.size());
        EXPECT_EQ(kGifBusyText, s_boxes[0].text);
        EXPECT_EQ("Busy", s_boxes[0].caption);
        EXPECT_FALSE(Exists(m_folder + "second" + SaveExtension(type)));
    }
    EXPECT_FALSE(Exists(m_folder + "held.gif")) << "nothing written before the job runs";

    SetEvent(s_gateOpen);
    ASSERT_TRUE(WaitFor([] { return s_doneCount == 1; }, 20000)) << "the end is posted to the main window";
    EXPECT_EQ(GetCurrentThreadId(), s_doneThread.load()) << "and handled on its thread";
    EXPECT_TRUE(g_bGifIdle);
    EXPECT_FALSE(g_bGifBusy);

    int w = 0, h = 0, n = 0;
    const std::vector<unsigned char> file = ReadBytes(m_folder + "held.gif");
    ASSERT_GT(file.size(), 13u);
    EXPECT_EQ(0xF7, file[10]);
    unsigned char* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 3);
    ASSERT_NE(nullptr, pixels) << stbi_failure_reason();
    ASSERT_EQ(kW, w);
    ASSERT_EQ(kH, h);
    int wrong = 0;
    for (int i = 0; i < kW * kH; ++i)
        if (RGB(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]) != taken[i] && wrong++ < 3)
            ADD_FAILURE() << "pixel " << i % kW << "," << i / kW;
    EXPECT_EQ(0, wrong);
    stbi_image_free(pixels);

    // Once the job has ended the next save goes through.
    s_boxes.clear();
    Choose("after", SAVE_BMP);
    RunSaveCommand(m_hwnd);
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_TRUE(Exists(m_folder + "after.bmp"));
}

// The folder goes away between the dialog and the job's write (a vanished folder, an unplugged
// disk): the user is told as for a BMP that cannot be created, once, on the window's thread.
TEST_F(SaveCommand, GifThatCannotBeWrittenIsReportedWhenTheJobEnds) {
    const std::string folder = m_folder + "vanishing\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    HoldNextJob();
    s_dialog = SaveDialogAnswer{};
    s_dialog.result = IDOK;
    s_dialog.pathName = folder + "lost";
    s_dialog.fileName = "lost";
    s_dialog.filterIndex = SAVE_GIF;
    RunSaveCommand(m_hwnd);
    ASSERT_TRUE(WaitFor([] { return s_jobAtGate.load(); }, 10000)) << "the job started";
    EXPECT_TRUE(s_boxes.empty()) << "nothing is said before the job has tried";
    ASSERT_TRUE(RemoveDirectoryA(folder.c_str()));

    SetEvent(s_gateOpen);
    ASSERT_TRUE(WaitFor([] { return s_doneCount == 1; }, 20000)) << "the end is posted to the main window";
    const std::string path = folder + "lost.gif";
    EXPECT_FALSE(Exists(path));
    ASSERT_EQ(1u, s_boxes.size());
    EXPECT_EQ("Unable to create " + path + ".", s_boxes[0].text);
    EXPECT_EQ(MessageOwner::App, s_boxes[0].owner);

    ReportFinishedGifJob();  // as quitting does: the end was reported already
    EXPECT_EQ(1u, s_boxes.size());
}

TEST_F(SaveCommand, GifJobKeepsAWholeLongName) {
    std::string folder = m_folder;
    while (folder.size() < 150) folder += "a_rather_long_folder_name\\";
    for (size_t at = m_folder.size(); at < folder.size(); ++at)
        if (folder[at] == '\\') CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
    s_dialog = SaveDialogAnswer{};
    s_dialog.result = IDOK;
    s_dialog.pathName = folder + "picture_with_a_long_name";
    s_dialog.fileName = "picture_with_a_long_name";
    s_dialog.filterIndex = SAVE_GIF;
    RunSaveCommand(m_hwnd);
    FinishGifJob();
    const std::string whole = folder + "picture_with_a_long_name.gif";
    ASSERT_GT(whole.size(), 100u);
    EXPECT_TRUE(Exists(whole)) << whole;
    EXPECT_EQ(whole, g_strSaveName);
}

TEST_F(SaveCommand, RepeatedSavesOfEveryTypeLeaveNoBlockOrObjectBehind) {
    auto round = [&](int i) {
        static const UINT depths[] = {IDM_DEPTH_24, IDM_DEPTH_8, IDM_DEPTH_4, IDM_DEPTH_16};
        ApplyColorDepthCommand(m_hwnd, depths[(i + i / 4) % 4]);
        Choose("round" + std::to_string(i % 4), i % 4 + 1);  // BMP, JPEG, GIF, PNG in turn, at every depth
        RunSaveCommand(m_hwnd);
        FinishGifJob();
        PumpMessages();
    };
    for (int i = 0; i < 12; ++i) round(i);  // heaps and caches reach their size
    const long objects = LiveTrackedGdiObjects();
    const long blocks = DibLiveBlocks();
    const long conversions = LiveConversionBlocks();
    for (int i = 0; i < 120; ++i) round(i);
    EXPECT_EQ(objects, LiveTrackedGdiObjects());
    EXPECT_EQ(blocks, DibLiveBlocks());
    EXPECT_EQ(conversions, LiveConversionBlocks());
    EXPECT_TRUE(g_bGifIdle);
    EXPECT_FALSE(g_bGifBusy);
}

}  // namespace

// ---- Folders and names in any language ----

namespace {
// The file's bytes through its wide name; empty when there is no such file.
std::vector<unsigned char> ReadWide(const std::string& utf8Path) {
    std::vector<unsigned char> bytes;
    std::FILE* file = OpenUtf8File(utf8Path.c_str(), "rb");
    if (!file) return bytes;
    unsigned char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

// The names the folder holds, as the platform lists them (UTF-16).
std::vector<std::wstring> NamesIn(const std::string& utf8Folder) {
    std::vector<std::wstring> names;
    WideText pattern = WidenUtf8((utf8Folder + "*").c_str());
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.data(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (found.cFileName[0] != L'.') names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}
}  // namespace

TEST(WideText, Utf8AndUtf16CarryEveryCharacter) {
    struct Case { const char* utf8; const wchar_t* utf16; } cases[] = {
        {u8"Снимки", L"\u0421\u043d\u0438\u043c\u043a\u0438"},
        {u8"写真", L"\u5199\u771f"},
        {u8"😀", L"\xd83d\xde00"},  // a surrogate pair
        {u8"cafe\u0301", L"cafe\u0301"},  // a combining accent
        {u8"C:\\Снимки 写真 😀\\экран-画面.png", L"C:\\Снимки 写真 😀\\экран-画面.png"},
        {"", L""},
    };
    for (const Case& c : cases) {
        const WideText wide = WidenUtf8(c.utf8);
        ASSERT_FALSE(wide.empty()) << c.utf8;
        EXPECT_EQ(std::wstring(c.utf16), std::wstring(wide.data())) << c.utf8;
        EXPECT_EQ(std::string(c.utf8), NarrowToUtf8(c.utf16));
    }
    EXPECT_TRUE(WidePathForOpen("C:\\a\xff\\b").empty()) << "a path that is no sound UTF-8 opens nothing";

    // Past the classic limit the full path with the \\?\ prefix, which lifts it; short ones as given.
    const std::string part = u8"папка-写真-😀\\";
    std::string longPath = "C:\\x\\..\\";
    while (longPath.size() < 800) longPath += part;
    std::wstring expected = L"\\\\?\\C:\\";
    for (size_t at = std::string("C:\\x\\..\\").size(); at < longPath.size(); at += part.size())
        expected += L"папка-写真-😀\\";
    EXPECT_EQ(expected + L"f.bmp", std::wstring(WidePathForOpen(longPath + "f.bmp").data()));
    EXPECT_EQ(L"\\\\?\\UNC\\server\\share\\" + expected.substr(7) + L"f.bmp",
              std::wstring(WidePathForOpen("\\\\server\\share\\" + longPath.substr(8) + "f.bmp").data()));
    EXPECT_EQ(std::wstring(L"x\\..\\f.bmp"), std::wstring(WidePathForOpen("x\\..\\f.bmp").data()));
}

TEST_F(SaveCommand, EveryTypeIsSavedAndOpenedUnderNamesInAnyLanguage) {
    const std::string folder = m_folder + u8"Снимки 写真 😀\\";
    ASSERT_TRUE(CreateDirectoryW(WidenUtf8(folder.c_str()).data(), nullptr));
    const std::string name = u8"экран-画面";
    struct Case { int type; const wchar_t* written; } cases[] = {
        {SAVE_BMP, L"экран-画面.bmp"}, {SAVE_JPEG, L"экран-画面.jpg"},
        {SAVE_GIF, L"экран-画面.gif"}, {SAVE_PNG, L"экран-画面.png"},
    };
    std::vector<std::wstring> expected;
    for (const Case& c : cases) {
        if (c.type == SAVE_JPEG && g_bPaletteDevice) continue;  // a palette display refuses JPEG
        SCOPED_TRACE(c.type);
        if (c.type == SAVE_JPEG) ApplyColorDepthCommand(m_hwnd, IDM_DEPTH_24);
        s_dialog = SaveDialogAnswer{};
        s_dialog.result = IDOK;
        s_dialog.pathName = folder + name;
        s_dialog.fileName = name;
        s_dialog.filterIndex = c.type;
        RunSaveCommand(m_hwnd);
        FinishGifJob();
        PumpMessages();
        EXPECT_TRUE(s_boxes.empty()) << (s_boxes.empty() ? "" : s_boxes[0].text);
        const std::string path = folder + name + SaveExtension(c.type);
        EXPECT_EQ(path, g_strSaveName);
        Picture picture;
        ASSERT_TRUE(Decode(ReadWide(path), &picture)) << "written under its whole name";
        EXPECT_EQ(kW, picture.w);
        EXPECT_EQ(kH, picture.h);
        expected.push_back(c.written);
        if (c.type == SAVE_BMP || c.type == SAVE_PNG) {
            CDibBlock opened = OpenImageFile(path);
            ASSERT_TRUE(opened) << "opened from its whole name";
            const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(opened.Get()));
            EXPECT_EQ(kW, header->biWidth);
            EXPECT_EQ(kH, header->biHeight);
            DibUnlock(opened.Get());
        }
    }
    std::vector<std::wstring> names = NamesIn(folder);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, names) << "no name with '?' for the characters of another code page";
}

TEST_F(SaveCommand, AMissingFolderInAnyLanguageIsToldWithItsNameAsTyped) {
    const std::string folder = m_folder + u8"нет 写真 😀\\";
    for (int type : {SAVE_BMP, SAVE_PNG, SAVE_GIF}) {
        SCOPED_TRACE(type);
        s_boxes.clear();
        Choose(u8"экран-画面", type);
        s_dialog.pathName = folder + u8"экран-画面";
        RunSaveCommand(m_hwnd);
        FinishGifJob();
        ASSERT_TRUE(WaitFor([] { PumpMessages(); return !s_boxes.empty(); }, 10000));
        EXPECT_EQ("Unable to create " + folder + u8"экран-画面" + SaveExtension(type) + ".", s_boxes[0].text);
    }
    s_boxes.clear();
    EXPECT_FALSE(OpenImageFile(folder + u8"экран-画面.bmp"));
    ASSERT_EQ(1u, s_boxes.size());
    EXPECT_EQ(folder + u8"экран-画面.bmp", s_boxes[0].text) << "the reader's box shows the path as it is";
}

// Past the classic limit of 260 characters the wide calls take the \\?\ form of the path.
TEST_F(SaveCommand, APathPastTheClassicLimitIsWrittenWhole) {
    std::string folder = m_folder;
    while (folder.size() < 300) {
        folder += u8"папка-写真-😀-0123456789\\";
        WideText prefixed = WidenUtf8(("\\\\?\\" + folder).c_str());
        ASSERT_TRUE(CreateDirectoryW(prefixed.data(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    for (int type : {SAVE_BMP, SAVE_PNG, SAVE_GIF}) {
        SCOPED_TRACE(type);
        Choose("", type);
        s_dialog.pathName = folder + "long";
        s_dialog.fileName = "long";
        RunSaveCommand(m_hwnd);
        FinishGifJob();
        PumpMessages();
        EXPECT_TRUE(s_boxes.empty()) << (s_boxes.empty() ? "" : s_boxes[0].text);
        Picture picture;
        ASSERT_TRUE(Decode(ReadWide(folder + "long" + SaveExtension(type)), &picture));
        EXPECT_EQ(kW, picture.w);
    }
    CDibBlock opened = OpenImageFile(folder + "long.png");
    EXPECT_TRUE(opened);
}

// ---- Saves that fail ----

namespace {
void WriteWide(const std::string& utf8Path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = OpenUtf8File(utf8Path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

const std::vector<unsigned char> kOldBytes = {'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

std::wstring PicturesFolderNow() {
    wchar_t folder[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}
}  // namespace

// The picture counts as saved only once its file is written: after a save that was refused or
// failed, quitting still asks (a cancelled dialog is the one exception, tested above). A GIF
// counts as saved while its job runs, and as unsaved again when the job fails.
TEST_F(SaveCommand, ASaveThatIsRefusedOrFailsLeavesThePictureUnsaved) {
    struct Case {
        const char* what;
        UINT depth;
        int type;
        const char* folder;  // under the test's folder; "missing\\" does not exist
        std::vector<int> answers;
        bool saved;
    } cases[] = {
        {"BMP written", IDM_DEPTH_24, SAVE_BMP, "", {}, true},
        {"BMP into a missing folder", IDM_DEPTH_24, SAVE_BMP, "missing\\", {}, false},
        {"PNG written", IDM_DEPTH_8, SAVE_PNG, "", {}, true},
        {"PNG into a missing folder", IDM_DEPTH_24, SAVE_PNG, "missing\\", {}, false},
        {"JPEG into a missing folder", IDM_DEPTH_24, SAVE_JPEG, "missing\\", {}, false},
        {"JPEG refused at 8 bits", IDM_DEPTH_8, SAVE_JPEG, "", {}, false},
        {"GIF refused at 4 bits", IDM_DEPTH_4, SAVE_GIF, "", {IDCANCEL}, false},
        {"GIF into a missing folder", IDM_DEPTH_24, SAVE_GIF, "missing\\", {}, false},
        {"GIF written", IDM_DEPTH_24, SAVE_GIF, "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ApplyColorDepthCommand(m_hwnd, c.depth);
        s_boxes.clear();
        s_answers = c.answers;
        g_bUnsaved = true;
        Choose(std::string(c.folder) + "shot", c.type);
        s_dialog.fileName = "shot";
        RunSaveCommand(m_hwnd);
        FinishGifJob();
        PumpMessages();  // the GIF job's end, as the main window takes it
        EXPECT_EQ(!c.saved, g_bUnsaved);
        EXPECT_EQ(c.saved, s_boxes.empty()) << (s_boxes.empty() ? "" : s_boxes[0].text);
        EXPECT_EQ(c.saved, Exists(m_folder + c.folder + "shot" + SaveExtension(c.type)));
        DeleteFileA((m_folder + "shot" + SaveExtension(c.type)).c_str());
    }
}

// A file that another program holds open cannot be replaced: the user is told, the file is as
// it was, no other file is left beside it, and the picture is still unsaved.
TEST_F(SaveCommand, ASaveOverAFileInUseLeavesItAsItWasAndNothingBeside) {
    std::vector<std::wstring> held;
    for (int type : {SAVE_BMP, SAVE_PNG, SAVE_JPEG, SAVE_GIF}) {
        if (type == SAVE_JPEG && g_bPaletteDevice) continue;  // a palette display refuses JPEG
        SCOPED_TRACE(type);
        ApplyColorDepthCommand(m_hwnd, IDM_DEPTH_24);
        const std::string path = m_folder + u8"занят-使用中" + SaveExtension(type);
        ASSERT_NO_FATAL_FAILURE(WriteWide(path, kOldBytes));
        HANDLE file = CreateFileW(WidenUtf8(path.c_str()).data(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        held.push_back(WidenUtf8((u8"занят-使用中" + std::string(SaveExtension(type))).c_str()).data());
        s_boxes.clear();
        g_bUnsaved = true;
        Choose(u8"занят-使用中", type);
        RunSaveCommand(m_hwnd);
        FinishGifJob();
        PumpMessages();
        CloseHandle(file);
        ASSERT_EQ(1u, s_boxes.size());
        EXPECT_EQ(type == SAVE_JPEG ? std::string("Can't Open File!") : "Unable to create " + path + ".",
                  s_boxes[0].text);
        EXPECT_EQ(kOldBytes, ReadWide(path)) << "the file is as it was";
        EXPECT_TRUE(g_bUnsaved);
    }
    std::vector<std::wstring> names = NamesIn(m_folder);
    std::sort(names.begin(), names.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, names) << "nothing beside the files";
}

// A name as long as a folder takes (255 characters with its extension) is saved as any other,
// over an old file of that name: the temporary file beside it cannot be named after it.
TEST_F(SaveCommand, ANameAsLongAsAFolderTakesIsSaved) {
    for (int type : {SAVE_BMP, SAVE_PNG, SAVE_JPEG, SAVE_GIF}) {
        if (type == SAVE_JPEG && g_bPaletteDevice) continue;  // a palette display refuses JPEG
        SCOPED_TRACE(type);
        ApplyColorDepthCommand(m_hwnd, IDM_DEPTH_24);
        const std::string name(255 - 4, 'n');
        const std::string path = m_folder + name + SaveExtension(type);
        ASSERT_NO_FATAL_FAILURE(WriteWide(path, kOldBytes));
        s_boxes.clear();
        g_bUnsaved = true;
        Choose(name, type);
        RunSaveCommand(m_hwnd);
        FinishGifJob();
        PumpMessages();
        EXPECT_TRUE(s_boxes.empty()) << (s_boxes.empty() ? "" : s_boxes[0].text);
        Picture picture;
        ASSERT_TRUE(Decode(ReadWide(path), &picture));
        EXPECT_EQ(kW, picture.w);
        EXPECT_FALSE(g_bUnsaved);
        EXPECT_EQ(1u, NamesIn(m_folder).size()) << "nothing beside it";
        DeleteFileW(WidenUtf8(path.c_str()).data());
    }
}

// Targets that take no picture: a device name (NUL.png is the null device under Wine and older
// systems) and a file marked read-only. Each writer refuses before it writes, as for a folder
// that takes no file: the user is told, the picture stays unsaved, the read-only file keeps its
// bytes and its mark, and nothing is left beside it.
TEST_F(SaveCommand, ADeviceNameOrAReadOnlyFileIsRefusedAndThePictureStaysUnsaved) {
    const std::string readOnly = u8"только-чтение-読取専用";
    for (int type : {SAVE_BMP, SAVE_PNG, SAVE_JPEG, SAVE_GIF}) {
        if (type == SAVE_JPEG && g_bPaletteDevice) continue;  // a palette display refuses JPEG
        for (const std::string& name : {std::string("NUL"), readOnly}) {
            SCOPED_TRACE(testing::Message() << type << " " << name);
            const std::string path = m_folder + name + SaveExtension(type);
            if (name == readOnly) {
                ASSERT_NO_FATAL_FAILURE(WriteWide(path, kOldBytes));
                ASSERT_TRUE(SetFileAttributesW(WidenUtf8(path.c_str()).data(), FILE_ATTRIBUTE_READONLY));
            } else {
                HANDLE device = CreateFileW(WidenUtf8(path.c_str()).data(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                const bool isDevice = device != INVALID_HANDLE_VALUE && GetFileType(device) == FILE_TYPE_CHAR;
                if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
                if (!isDevice) continue;  // a plain name on this system
            }
            ApplyColorDepthCommand(m_hwnd, IDM_DEPTH_24);
            s_boxes.clear();
            g_bUnsaved = true;
            Choose(name, type);
            RunSaveCommand(m_hwnd);
            FinishGifJob();
            PumpMessages();
            ASSERT_EQ(1u, s_boxes.size());
            EXPECT_EQ(type == SAVE_JPEG ? std::string("Can't Open File!") : "Unable to create " + path + ".",
                      s_boxes[0].text);
            EXPECT_TRUE(g_bUnsaved);
            if (name == readOnly) {
                EXPECT_EQ(kOldBytes, ReadWide(path));
                const DWORD attributes = GetFileAttributesW(WidenUtf8(path.c_str()).data());
                EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY));
                SetFileAttributesW(WidenUtf8(path.c_str()).data(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(WidenUtf8(path.c_str()).data());
            }
            EXPECT_TRUE(NamesIn(m_folder).empty()) << "nothing beside it";
        }
    }
}

// The save of a picture to a path given in full (the command line's) answers false when it failed, also
// when an old file of that name is still there (here one in use, which cannot be replaced).
TEST_F(SaveCommand, ASaveOfAGivenPathThatFailsOverAnOldFileSaysSo) {
    for (int type : {SAVE_BMP, SAVE_PNG, SAVE_JPEG, SAVE_GIF}) {
        if (type == SAVE_JPEG && g_bPaletteDevice) continue;  // a palette display refuses JPEG
        SCOPED_TRACE(type);
        ApplyColorDepthCommand(m_hwnd, IDM_DEPTH_24);
        const std::string path = m_folder + u8"занят" + SaveExtension(type);
        ASSERT_NO_FATAL_FAILURE(WriteWide(path, kOldBytes));
        HANDLE file = CreateFileW(WidenUtf8(path.c_str()).data(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        s_boxes.clear();
        g_bUnsaved = true;
        ASSERT_NE(nullptr, g_lpDib);
        const DWORD size = DibBlockSizeAt(g_lpDib);
        EXPECT_FALSE(SavePictureAs(m_hwnd, g_lpDib, size, path, type));
        CloseHandle(file);
        EXPECT_EQ(1u, s_boxes.size());
        EXPECT_EQ(kOldBytes, ReadWide(path));
        EXPECT_TRUE(g_bUnsaved);
        EXPECT_TRUE(SavePictureAs(m_hwnd, g_lpDib, size, path, type)) << "and true once it is written";
        DeleteFileW(WidenUtf8(path.c_str()).data());
    }
}

// CTRL+S when the last Save's folder has gone (removed, or on a disk taken away): the Pictures
// folder, in the last Save's type.
TEST_F(SaveCommand, AQuickSaveIntoAFolderThatHasGoneSavesInPictures) {
    Settings& settings = CurrentSettings();
    const Settings kept = settings;
    settings.saveFolder = WideOfUtf8(m_folder + "gone");
    settings.saveType = SAVE_BMP;
    const std::wstring path = RunQuickSave(m_hwnd);
    settings = kept;
    ASSERT_FALSE(path.empty()) << (s_boxes.empty() ? "" : s_boxes[0].text);
    EXPECT_TRUE(s_boxes.empty());
    EXPECT_EQ(PicturesFolderNow(), FolderOfPath(path));
    EXPECT_EQ(L".bmp", path.substr(path.size() - 4));
    Picture picture;
    EXPECT_TRUE(Decode(ReadWide(Utf8OfWide(path)), &picture));
    EXPECT_EQ(kW, picture.w);
    EXPECT_FALSE(g_bUnsaved);
    DeleteFileW(path.c_str());
}

// The quick save names its file (for the tray icon's tip) only when it was written; a GIF's
// name comes with the word that the job writes it, and the job's end tells the rest.
TEST_F(SaveCommand, AQuickSaveNamesItsFileOnlyWhenItIsWritten) {
    struct Case {
        const char* what;
        UINT depth;
        int type;
        bool written;
        bool later;
    } cases[] = {
        {"PNG", IDM_DEPTH_24, SAVE_PNG, true, false},
        {"JPEG refused at 8 bits", IDM_DEPTH_8, SAVE_JPEG, false, false},
        {"GIF", IDM_DEPTH_24, SAVE_GIF, true, true},
    };
    Settings& settings = CurrentSettings();
    const Settings kept = settings;
    std::string folder = m_folder;
    folder.pop_back();  // as the settings keep it: no final '\\'
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ApplyColorDepthCommand(m_hwnd, c.depth);
        settings.saveFolder = WideOfUtf8(folder);
        settings.saveType = c.type;
        s_boxes.clear();
        g_bUnsaved = true;
        bool later = !c.later;
        const std::wstring path = RunQuickSave(m_hwnd, &later);
        FinishGifJob();
        PumpMessages();
        EXPECT_EQ(c.written, !path.empty());
        EXPECT_EQ(c.later, later);
        EXPECT_EQ(!c.written, g_bUnsaved);
        if (c.written) {
            EXPECT_EQ(WideOfUtf8(folder), FolderOfPath(path));
            EXPECT_TRUE(Exists(Utf8OfWide(path)));
        } else {
            EXPECT_EQ(1u, s_boxes.size());
        }
    }
    settings = kept;
}
