// Help, as a user chooses it from the menu: with no classic help file beside the program, our
// help page opens in the system's viewer for web pages (here a stand-in registered for .html).
#include "tests/support/TessaryDriver.h"
#include "tests/support/UnixCommand.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessary_e2e;

namespace {

bool SetDefault(const std::string& key, const std::string& value) {
    HKEY hkey = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hkey, nullptr) != ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExA(hkey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1));
    RegCloseKey(hkey);
    return rc == ERROR_SUCCESS;
}

// The default value of a class key, and whether the key exists.
bool GetDefault(const std::string& key, std::string* value) {
    char buffer[512] = {};
    LONG size = sizeof buffer;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), buffer, &size) != ERROR_SUCCESS) return false;
    *value = buffer;
    return true;
}

// Makes the stand-in viewer the opener of .html pages, and puts back what was there.
class StandInViewer {
public:
    StandInViewer() {
        m_hadHtml = GetDefault(".html", &m_oldHtml);
        const std::string exe = ProgramFolder() + "\\page_viewer.exe";
        m_ok = SetDefault(".html", "TessaryTestPage") &&
               SetDefault("TessaryTestPage\\shell\\open\\command", "\"" + exe + "\" \"%1\"");
        DeleteFileA(OpenedFile().c_str());
    }
    ~StandInViewer() {
        for (const char* key : {"TessaryTestPage\\shell\\open\\command", "TessaryTestPage\\shell\\open",
                                "TessaryTestPage\\shell", "TessaryTestPage"})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
        if (m_hadHtml) SetDefault(".html", m_oldHtml);
        else RegDeleteKeyA(HKEY_CLASSES_ROOT, ".html");
        DeleteFileA(OpenedFile().c_str());
    }
    bool Registered() const { return m_ok; }
    static std::string OpenedFile() { return ProgramFolder() + "\\page_viewer_opened.txt"; }
    // The command line the viewer was started with, or "" while it has not run.
    static std::string Opened() {
        return ReadWholeFile(OpenedFile());
    }

private:
    bool m_ok = false;
    bool m_hadHtml = false;
    std::string m_oldHtml;
};

// Help from the menu: Alt+L opens the Help menu and H chooses its item; keys the menu did not
// hear are pressed again. The viewer's command line, or "" when none was started.
std::string AskByMenu(const TessaryProcess& app) {
    std::string opened;
    for (int attempt = 0; attempt < 3 && opened.empty(); ++attempt) {
        if (!app.Foreground()) return "";
        SendKey(VK_MENU, false);
        Tap('L');
        SendKey(VK_MENU, true);
        ChooseFromMenu('H');
        WaitFor([&] { return !(opened = StandInViewer::Opened()).empty(); }, 5000);
    }
    return opened;
}

// F1 pressed once in the main window.
std::string AskByF1(const TessaryProcess& app) {
    std::string opened;
    if (!app.Foreground()) return "";
    Tap(VK_F1);
    WaitFor([&] { return !(opened = StandInViewer::Opened()).empty(); }, 10000);
    return opened;
}

void ExpectHelpPrerequisites() {
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((ProgramFolder() + "\\Tessary.HLP").c_str()))
        << "this test is about the page that stands in for a missing help file";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((ProgramFolder() + "\\Tessary.html").c_str()))
        << "the help page ships beside the program";
}

std::string Complaint(const TessaryProcess& app) {
    HWND box = app.FindOwn(kDialogClassName, "Help");
    return box ? "; Tessary says: " + BoxText(box) : "";
}

// The stand-in viewer is registered once for the suite (registered again straight after it was
// taken away, its keys could not be made under Wine).
class TessaryHelp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { viewer_ = new StandInViewer; }
    static void TearDownTestSuite() {
        delete viewer_;
        viewer_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ExpectHelpPrerequisites());
        ASSERT_TRUE(viewer_->Registered());
        DeleteFileA(StandInViewer::OpenedFile().c_str());
    }
    static StandInViewer* viewer_;
};
StandInViewer* TessaryHelp::viewer_ = nullptr;

}  // namespace

TEST_F(TessaryHelp, MenuHelpOpensTheHelpPageInTheViewer) {
    TessaryProcess app;
    ASSERT_TRUE(app.Start());
    const std::string opened = AskByMenu(app);
    ASSERT_FALSE(opened.empty()) << "no viewer was started" << Complaint(app);
    EXPECT_NE(std::string::npos, opened.find("Tessary.html")) << opened;
    EXPECT_EQ(nullptr, app.FindOwn(kDialogClassName, "Help")) << "no complaint about a missing page or viewer";
}

TEST_F(TessaryHelp, F1InTheMainWindowOpensHelpAsTheMenuDoes) {
    TessaryProcess app;
    ASSERT_TRUE(app.Start());
    const std::string byF1 = AskByF1(app);
    ASSERT_FALSE(byF1.empty()) << "F1 started no viewer" << Complaint(app);
    EXPECT_EQ(nullptr, app.FindOwn(kDialogClassName, "Help")) << "no complaint about a missing page or viewer";
    ASSERT_TRUE(DeleteFileA(StandInViewer::OpenedFile().c_str()));

    const std::string byMenu = AskByMenu(app);
    ASSERT_FALSE(byMenu.empty()) << "the menu started no viewer" << Complaint(app);
    EXPECT_EQ(byMenu, byF1) << "the same page in the same viewer";
    EXPECT_NE(std::string::npos, byF1.find("Tessary.html")) << byF1;
}

// Installed under a user's profile, the program's folder carries the user's name: the page is
// found beside a copy of the program in a folder named outside the code page.
TEST_F(TessaryHelp, F1OpensThePageBesideACopyInAFolderOfAnyLanguage) {
    const std::string top = ProgramFolder() + "\\help_wide";
    DeleteTree(top);
    ASSERT_TRUE(CreateDirectoryW(WideOf(top).c_str(), nullptr));
    const std::string folder = top + u8"\\Снимки 写真 😀";
    ASSERT_TRUE(CreateDirectoryW(WideOf(folder).c_str(), nullptr));
    for (const char* file : {"Tessary.exe", "Keytrap.dll", "Tessary.html"})
        ASSERT_TRUE(CopyFileW(WideOf(ProgramFolder() + "\\" + file).c_str(), WideOf(folder + "\\" + file).c_str(), FALSE))
            << file;
    {
        TessaryProcess app;
        ASSERT_TRUE(app.StartFrom(folder));
        const std::string opened = AskByF1(app);
        ASSERT_FALSE(opened.empty()) << "F1 started no viewer" << Complaint(app);
        EXPECT_NE(std::string::npos, opened.find(folder + "\\Tessary.html")) << opened;
        EXPECT_EQ(nullptr, app.FindOwn(kDialogClassName, "Help")) << "no complaint about a missing page or viewer";
    }
    DeleteTree(top);
}
