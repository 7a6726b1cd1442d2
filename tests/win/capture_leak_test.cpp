// A thousand rounds of what a user does most, each as the program runs it: a capture of a
// window (the capture driver's TakeCapture on a known window), Open of a BMP file, and Save in
// each of the types; live GDI objects, blocks and process memory end where they began.
#include "app/AppGlobals.h"
#include "app/ColorDepth.h"
#include "app/GifJob.h"
#include "app/OpenCommand.h"
#include "app/SaveCommand.h"
#include "app/res/resource.h"
#include "base/Messages.h"
#include "capture/CaptureDriver.h"
#include "image/BmpFile.h"
#include "image/SaveFile.h"
#include "tests/support/PatternWindow.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/TessaryDriver.h"
#include "tests/win/image_fixture.h"
#include "tests/win/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using imagetest::ImageWorld;
using tessary_test::PrivateBytes;

// A host that does nothing: the rounds look only at what the driver and the commands own.
class QuietHost final : public hosttest::TestHost {};

std::vector<std::string> s_boxes;
int RecordBox(const MessageRequest& request) {
    s_boxes.push_back(request.text);
    return IDOK;
}

std::string s_openPath;
bool AnswerOpen(std::string* path) {
    *path = s_openPath;
    return true;
}

SaveDialogAnswer s_save;
SaveDialogAnswer AnswerSave() { return s_save; }

const tessary_e2e::PatternArea kPattern[] = {
    {{0, 0, 97, 61}, RGB(200, 30, 40)},
    {{10, 5, 60, 30}, RGB(20, 180, 60)},
    {{40, 35, 90, 58}, RGB(30, 40, 220)},
};

class CaptureOpenSaveLeaks : public ImageWorld {
protected:
    void SetUp() override {
        ImageWorld::SetUp();
        g_cxScreen = GetSystemMetrics(SM_CXSCREEN);
        g_cyScreen = GetSystemMetrics(SM_CYSCREEN);
        m_hwndMain = CreateWindowA("STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_hwndMain);
        m_host.hwnd = m_hwndMain;
        m_driver.Attach(&m_host);
        m_previousSink = SetMessageSink(RecordBox);
        m_previousOpen = SetOpenDialogRunner(AnswerOpen);
        m_previousSave = SetSaveDialogRunner(AnswerSave);
        s_boxes.clear();

        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        m_folder = std::string(temp) + "tessary_leak_rounds_" + std::to_string(GetCurrentProcessId()) + "\\";
        tessary_e2e::DeleteTree(m_folder);
        CreateDirectoryA(m_folder.c_str(), nullptr);
        // The file to open: the fixture's picture, written as the program writes BMP files.
        s_openPath = m_folder + "picture.bmp";
        ExclusiveFile file;
        SetCurrentFileHeader(&g_lpDib->bmiHeader, DibTotalSize(&g_lpDib->bmiHeader));
        ASSERT_EQ(WriteBmpFile(file, s_openPath), BmpWriteResult::Written);
    }

    void TearDown() override {
        FinishGifJob();
        PumpMessages();
        m_driver.Detach();
        SetSaveDialogRunner(m_previousSave);
        SetOpenDialogRunner(m_previousOpen);
        SetMessageSink(m_previousSink);
        DestroyWindow(m_hwndMain);
        g_rcCapture = RECT{};
        g_bStartSplash = true;
        g_bHaveImage = false;
        tessary_e2e::DeleteTree(m_folder);
        ImageWorld::TearDown();
    }

    // The capture of a window whose click the user has just given.
    void CaptureWindow(HWND hwnd) {
        GetWindowRect(hwnd, &g_rcCapture);
        g_cxCaptureLimit = g_rcCapture.right;
        g_cyCaptureLimit = g_rcCapture.bottom;
        g_bFullScreen = false;
        ASSERT_TRUE(m_driver.TakeCapture(CaptureRequest{}));
        ASSERT_NE(nullptr, g_lpDib);
        ASSERT_EQ(g_rcCapture.right - g_rcCapture.left, g_lpDib->bmiHeader.biWidth);
    }

    // Save at a depth the user chose: BMP and JPEG at 24 bits, GIF (which goes to 8), BMP at 4.
    void Save(int i) {
        static const int types[] = {SAVE_BMP, SAVE_JPEG, SAVE_GIF, SAVE_BMP};
        static const UINT depths[] = {IDM_DEPTH_24, IDM_DEPTH_24, IDM_DEPTH_24, IDM_DEPTH_4};
        ApplyColorDepthCommand(m_hwndMain, depths[i % 4]);
        int type = types[i % 4];
        if (type == SAVE_JPEG && g_bPaletteDevice) type = SAVE_BMP;  // a palette display refuses JPEG
        s_save = SaveDialogAnswer{};
        s_save.result = IDOK;
        s_save.fileName = "round" + std::to_string(i % 4);
        s_save.pathName = m_folder + s_save.fileName;
        s_save.filterIndex = type;
        RunSaveCommand(m_hwndMain);
        FinishGifJob();
        PumpMessages();
    }

    void Round(HWND target, int i) {
        CaptureWindow(target);
        if (HasFatalFailure()) return;
        RunOpenCommand(m_hwndMain);
        ASSERT_EQ(kW, g_lpDib->bmiHeader.biWidth) << "the file became the current image";
        Save(i);
    }

    HWND m_hwndMain = nullptr;
    QuietHost m_host;
    CCaptureDriver m_driver;
    std::string m_folder;
    MessageSink m_previousSink = nullptr;
    OpenDialogRunner m_previousOpen = nullptr;
    SaveDialogRunner m_previousSave = nullptr;
};

TEST_F(CaptureOpenSaveLeaks, AThousandRoundsEndWhereTheyBegan) {
    tessary_e2e::PatternWindow target("TessaryLeakTarget", "leak target", 40, 50, 97, 61, kPattern);
    ASSERT_NE(nullptr, target.Hwnd());
    PumpMessages();

    for (int i = 0; i < 24; ++i) Round(target.Hwnd(), i);  // warm up: heaps and caches reach their size
    ASSERT_FALSE(HasFatalFailure());
    const long objects = LiveTrackedGdiObjects();
    const long blocks = DibLiveBlocks();
    const long conversions = LiveConversionBlocks();
    const SIZE_T memory = PrivateBytes();

    for (int i = 0; i < 1000; ++i) {
        Round(target.Hwnd(), i);
        if (HasFatalFailure()) return;
    }

    EXPECT_EQ(0, m_host.fatal);
    EXPECT_TRUE(s_boxes.empty()) << s_boxes.front();
    EXPECT_EQ(LiveTrackedGdiObjects(), objects);
    EXPECT_EQ(DibLiveBlocks(), blocks);
    EXPECT_EQ(LiveConversionBlocks(), conversions);
    // A round makes a capture bitmap and block of the window (24 KB), three bitmaps and a block
    // of the file (28 KB each) and a saved picture: a leak of any one of them per round would
    // add at least 20 MB.
    if (memory != 0) {
        const SIZE_T after = PrivateBytes();
        EXPECT_LT(after, memory + 4 * 1024 * 1024) << "private bytes " << memory << " -> " << after;
    }
}

}  // namespace
