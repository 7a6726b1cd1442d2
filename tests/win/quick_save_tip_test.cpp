// CTRL+S in the real main dialog, run in this process on the program's own resources: the tray
// icon's tip says "saved" only when the file was written (a GIF: once its job has written it),
// and Quit asks to save after a quick save that wrote nothing. The shell, the Open dialog and
// the message boxes are replaced by the test, which drives the dialog with posted commands.
#include "app/AppGlobals.h"
#include "app/GifJob.h"
#include "app/MainDialog.h"
#include "app/OpenCommand.h"
#include "app/SettingsStore.h"
#include "app/TrayIcon.h"
#include "app/res/resource.h"
#include "base/Messages.h"
#include "framework/WinApp.h"
#include "image/SaveFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WinWait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessary_e2e::Bmp24;
using tessary_e2e::DeleteTree;
using tessary_e2e::Exists;

const char kQuitQuestion[] = "Save Capture Before Exiting?";

HWND s_dialog = nullptr;
std::vector<std::string> s_tips;  // every tip the icon was given after it was added
std::vector<std::string> s_boxes;
std::string s_openPath;
std::string s_goneFolder;  // removed by the GIF job's gate: the job then cannot write
bool s_quitOnGifEnd = false;
// Set: after the first tip a second CTRL+S follows, once this has run; the next tip quits.
void (*s_beforeSecondSave)() = nullptr;

void Quit() { PostMessageA(s_dialog, WM_COMMAND, MAKEWPARAM(IDM_TRAY_QUIT, 0), 0); }

// The shell: the icon's arrival opens the file and presses CTRL+S; a GIF's save quits once the
// job's end has been told (a tip or a box), any other right after the quick save.
BOOL WINAPI RecordTray(DWORD message, PNOTIFYICONDATAA data) {
    if (message == NIM_ADD) {
        s_dialog = data->hWnd;
        PostMessageA(s_dialog, WM_COMMAND, MAKEWPARAM(IDC_OPEN, 0), 0);
        PostMessageA(s_dialog, WM_COMMAND, MAKEWPARAM(IDM_QUICK_SAVE, 0), 0);
        if (!s_quitOnGifEnd && !s_beforeSecondSave) Quit();
    } else if (message == NIM_MODIFY) {
        s_tips.push_back(data->szTip);
        if (s_quitOnGifEnd) Quit();
        if (s_beforeSecondSave && s_tips.size() == 1) {
            s_beforeSecondSave();
            PostMessageA(s_dialog, WM_COMMAND, MAKEWPARAM(IDM_QUICK_SAVE, 0), 0);
        } else if (s_beforeSecondSave) {
            Quit();
        }
    }
    return TRUE;
}

int AnswerBox(const MessageRequest& request) {
    s_boxes.push_back(request.text);
    if (request.text == kQuitQuestion) return IDCANCEL;
    if (s_quitOnGifEnd) Quit();
    return IDOK;
}

bool AnswerOpen(std::string* path) {
    *path = s_openPath;
    return true;
}

void RemoveGoneFolder() { RemoveDirectoryA(s_goneFolder.c_str()); }
void RemoveGoneFolderAndItsFiles() { DeleteTree(s_goneFolder); }

// Should the dialog never be told what it waits for, Quit comes anyway: the test fails, not hangs.
void CALLBACK QuitLate(HWND, UINT, UINT_PTR, DWORD) { Quit(); }

COLORREF Picture(int x, int y) { return x < 8 && y < 8 ? RGB(255, 0, 0) : RGB(0, 0, 255); }

class QuickSaveTip : public testing::Test {
protected:
    void SetUp() override {
        m_resources = LoadLibraryExA((ProgramFolder() + "\\Tessary.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, m_resources) << "Tessary.exe beside the tests";
        m_previousInstance = AfxGetInstanceHandle();
        AfxSetInstanceHandle(m_resources);
        m_previousNotifier = SetTrayNotifier(RecordTray);
        m_previousSink = SetMessageSink(AnswerBox);
        m_previousOpen = SetOpenDialogRunner(AnswerOpen);
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        m_folder = std::string(temp) + "tessary_quick_tip_" + std::to_string(GetCurrentProcessId());
        DeleteTree(m_folder);
        CreateDirectoryA(m_folder.c_str(), nullptr);
        s_openPath = m_folder + "\\picture.bmp";
        tessary_e2e::WriteBytes(s_openPath, Bmp24(21, 13, Picture));
        s_tips.clear();
        s_boxes.clear();
        s_quitOnGifEnd = false;
        s_beforeSecondSave = nullptr;
        s_goneFolder.clear();
    }
    void TearDown() override {
        SetGifJobGate(nullptr);
        SetOpenDialogRunner(m_previousOpen);
        SetMessageSink(m_previousSink);
        SetTrayNotifier(m_previousNotifier);
        AfxSetInstanceHandle(m_previousInstance);
        if (m_resources) FreeLibrary(m_resources);
        PumpMessages();
        DeleteTree(m_folder);
    }

    // The settings the dialog reads at its start: the last Save's folder and type, the depth.
    static void Store(const std::string& folder, DWORD type, DWORD depth) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tessary", 0, nullptr, 0, KEY_SET_VALUE,
                                                 nullptr, &key, nullptr));
        RegSetValueExA(key, "SaveFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
        RegSetValueExA(key, "SaveType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof type);
        RegSetValueExA(key, "ColorDepth", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&depth), sizeof depth);
        RegCloseKey(key);
    }

    void Run() {
        g_bUnsaved = true;  // the opened picture stands for a capture not saved yet
        const UINT_PTR late = SetTimer(nullptr, 0, 20000, QuitLate);
        CMainDialog dialog;
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
        KillTimer(nullptr, late);
    }

    // The tips that said a file was saved.
    static std::vector<std::string> SavedTips() {
        std::vector<std::string> saved;
        for (const std::string& tip : s_tips)
            if (tip.find("saved") != std::string::npos) saved.push_back(tip);
        return saved;
    }

    static bool Asked() {
        for (const std::string& text : s_boxes)
            if (text == kQuitQuestion) return true;
        return false;
    }

    HMODULE m_resources = nullptr;
    HINSTANCE m_previousInstance = nullptr;
    TrayNotifier m_previousNotifier = nullptr;
    MessageSink m_previousSink = nullptr;
    OpenDialogRunner m_previousOpen = nullptr;
    std::string m_folder;
};

TEST_F(QuickSaveTip, AWrittenFileIsNamedInTheTipAndQuitAsksNothing) {
    ASSERT_NO_FATAL_FAILURE(Store(m_folder, 4, 24));  // PNG
    Run();
    const std::vector<std::string> saved = SavedTips();
    ASSERT_EQ(1u, saved.size()) << (s_boxes.empty() ? "" : s_boxes[0]);
    EXPECT_EQ(0u, saved[0].find("Tessary: saved Tessary ")) << saved[0];
    EXPECT_EQ(".png", saved[0].substr(saved[0].size() - 4));
    EXPECT_TRUE(Exists(m_folder + "\\" + saved[0].substr(std::string("Tessary: saved ").size())));
    EXPECT_FALSE(Asked());
}

// A JPEG refused at 8 bits writes nothing: no "saved" in the tip, and Quit asks.
TEST_F(QuickSaveTip, ARefusedSaveLeavesTheTipAndQuitAsks) {
    ASSERT_NO_FATAL_FAILURE(Store(m_folder, 2, 8));  // JPEG at 8 bits
    Run();
    EXPECT_TRUE(SavedTips().empty()) << SavedTips()[0];
    ASSERT_FALSE(s_boxes.empty());
    EXPECT_EQ(0u, s_boxes[0].find("Color depth must be")) << s_boxes[0];
    EXPECT_TRUE(Asked());
}

// A CTRL+S that writes nothing after one that wrote: the tip no longer names the earlier file,
// which would read as this save's. A refused JPEG, and a GIF whose folder goes before its job
// writes. (One dialog a test: the main dialog runs once in a process.)
TEST_F(QuickSaveTip, ARefusedSaveAfterAWrittenOneTakesTheNameFromTheTip) {
    ASSERT_NO_FATAL_FAILURE(Store(m_folder, 4, 8));  // PNG at 8 bits, then JPEG (refused)
    s_beforeSecondSave = [] { CurrentSettings().saveType = SAVE_JPEG; };
    Run();
    EXPECT_EQ(1u, SavedTips().size());
    ASSERT_FALSE(s_boxes.empty());
    EXPECT_EQ(0u, s_boxes[0].find("Color depth must be")) << s_boxes[0];
    ASSERT_EQ(2u, s_tips.size());
    EXPECT_EQ("Tessary", s_tips.back());
}

TEST_F(QuickSaveTip, AGifItsJobCouldNotWriteAfterAWrittenOneTakesTheNameFromTheTip) {
    s_goneFolder = m_folder + "\\going";
    ASSERT_TRUE(CreateDirectoryA(s_goneFolder.c_str(), nullptr));
    ASSERT_NO_FATAL_FAILURE(Store(s_goneFolder, 3, 24));  // GIF, then one whose folder goes
    s_beforeSecondSave = [] { SetGifJobGate(RemoveGoneFolderAndItsFiles); };
    Run();
    EXPECT_EQ(1u, SavedTips().size());
    ASSERT_FALSE(s_boxes.empty());
    EXPECT_EQ(0u, s_boxes[0].find("Unable to create ")) << s_boxes[0];
    ASSERT_EQ(2u, s_tips.size());
    EXPECT_EQ("Tessary", s_tips.back());
}

// A GIF is written by its job: the tip names it once the job has written it, and says nothing
// when the job could not (its folder went away before it wrote); Quit then asks.
TEST_F(QuickSaveTip, AGifIsNamedInTheTipOnceItsJobHasWrittenIt) {
    ASSERT_NO_FATAL_FAILURE(Store(m_folder, 3, 24));  // GIF
    s_quitOnGifEnd = true;
    Run();
    const std::vector<std::string> saved = SavedTips();
    ASSERT_EQ(1u, saved.size()) << (s_boxes.empty() ? "" : s_boxes[0]);
    EXPECT_EQ(".gif", saved[0].substr(saved[0].size() - 4));
    EXPECT_TRUE(Exists(m_folder + "\\" + saved[0].substr(std::string("Tessary: saved ").size())));
    EXPECT_FALSE(Asked());
}

TEST_F(QuickSaveTip, AGifItsJobCouldNotWriteLeavesTheTipAndQuitAsks) {
    s_goneFolder = m_folder + "\\going";
    ASSERT_TRUE(CreateDirectoryA(s_goneFolder.c_str(), nullptr));
    SetGifJobGate(RemoveGoneFolder);
    ASSERT_NO_FATAL_FAILURE(Store(s_goneFolder, 3, 24));  // GIF
    s_quitOnGifEnd = true;
    Run();
    EXPECT_TRUE(SavedTips().empty()) << SavedTips()[0];
    ASSERT_FALSE(s_boxes.empty());
    EXPECT_EQ(0u, s_boxes[0].find("Unable to create ")) << s_boxes[0];
    EXPECT_TRUE(Asked());
}

}  // namespace
