// Help, as a user chooses it from the menu: with no classic help file beside the program, our
// help page opens in the system's viewer for web pages (here a stand-in registered for .html).
#include "tests/support/TessaryDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
        std::ifstream in(OpenedFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    bool m_ok = false;
    bool m_hadHtml = false;
    std::string m_oldHtml;
};

}  // namespace

TEST(TessaryHelp, MenuHelpOpensTheHelpPageInTheViewer) {
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((ProgramFolder() + "\\Tessary.HLP").c_str()))
        << "this test is about the page that stands in for a missing help file";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((ProgramFolder() + "\\Tessary.html").c_str()))
        << "the help page ships beside the program";
    StandInViewer viewer;
    ASSERT_TRUE(viewer.Registered());

    TessaryProcess app;
    ASSERT_TRUE(app.Start());
    std::string opened;
    // Alt+L opens the Help menu and H chooses its item; keys the menu did not hear are pressed again.
    for (int attempt = 0; attempt < 3 && opened.empty(); ++attempt) {
        ASSERT_TRUE(app.Foreground());
        SendKey(VK_MENU, false);
        Tap('L');
        SendKey(VK_MENU, true);
        ChooseFromMenu('H');
        WaitFor([&] { return !(opened = StandInViewer::Opened()).empty(); }, 5000);
    }
    ASSERT_FALSE(opened.empty()) << "no viewer was started"
                                 << (app.FindOwn(kDialogClassName, "Help") ? "; Tessary says: " + BoxText(app.FindOwn(kDialogClassName, "Help")) : "");
    EXPECT_NE(std::string::npos, opened.find("Tessary.html")) << opened;
    EXPECT_EQ(nullptr, app.FindOwn(kDialogClassName, "Help")) << "no complaint about a missing page or viewer";
}
