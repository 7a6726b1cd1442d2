// The command line as a script uses it: `wine Tessary.exe /capture ...` from a shell, with its
// output, error stream and exit code in files. An area is chosen with two real clicks once
// Tessary says so; the picture is read back from the file or the clipboard. With no copy
// running the run shows no window and ends; with one running, that copy takes the capture and
// the run ends with its answer. Bad arguments end at once with code 2 and their line.
#include "tests/support/ClipboardReader.h"
#include "tests/support/PatternSession.h"
#include "tests/support/UnixCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;
using namespace tessary_e2e::pattern_session;

const char kPrompt[] = "Click two corners of the area (Esc calls the capture off).";

// The text with its line ends as a Unix reader sees them removed at the end.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// What `wine` runs for Tessary.exe with these arguments.
std::string Tessary(const std::string& args) { return "'" + UnixPathOf(ProgramFolder() + "\\Tessary.exe") + "' " + args; }

// One `wine COMMAND` (by default Tessary.exe with the arguments) from a shell script in a folder
// of the test (UTF-8: any name), the way a user's script runs it: in a UTF-8 locale, from that
// folder (a folder of it when workFolder names one), its streams and exit code in files beside
// the script.
class ScriptRun {
public:
    ScriptRun(const std::string& folder, const std::string& workFolder, const std::string& args, bool bWholeCommand = false)
        : m_folder(folder) {
        const std::string unixFolder = UnixPathOf(folder);
        if (unixFolder.empty()) return;
        const std::string script = "export LANG=C.UTF-8\n"
                                   "cd '" + unixFolder + "/" + workFolder + "' || exit 9\n"
                                   "/usr/bin/wine " + (bWholeCommand ? args : Tessary(args)) + " >'" + unixFolder + "/out.txt' 2>'" +
                                   unixFolder + "/err.txt'\n"
                                   "echo $? >'" + unixFolder + "/code.tmp'\n"
                                   "mv '" + unixFolder + "/code.tmp' '" + unixFolder + "/code.txt'\n";
        DeleteFileA((folder + "code.txt").c_str());
        WriteBytes(folder + "run.sh", std::vector<unsigned char>(script.begin(), script.end()));
        m_started = StartUnixScript("/bin/sh '" + unixFolder + "/run.sh'");
    }

    bool Started() const { return m_started; }
    // The run has ended (its code is written).
    bool Ended(DWORD timeoutMs = 30000) const {
        return m_started && WaitFor([&] { return Exists(m_folder + "code.txt"); }, timeoutMs);
    }
    int Code() const { return std::atoi(ReadWholeFile(m_folder + "code.txt").c_str()); }
    std::string Out() const { return Trimmed(ReadWholeFile(m_folder + "out.txt")); }
    std::string Err() const { return Trimmed(ReadWholeFile(m_folder + "err.txt")); }
    // Tessary has said that the area's clicks count now.
    bool Prompted() const {
        return WaitFor([&] { return Out().find(kPrompt) != std::string::npos; }, 30000);
    }

private:
    std::string m_folder;
    bool m_started = false;
};

bool HaveWine() { return GetFileAttributesA("Z:\\usr\\bin\\wine") != INVALID_FILE_ATTRIBUTES; }

// The main window of whichever copy takes the capture (shown or not).
HWND TessaryWindow() { return FindWindowA(kDialogClassName, kMainWindowCaption); }

class CommandLineE2e : public PatternSession {
protected:
    void SetUp() override {
        if (!HaveWine()) GTEST_SKIP() << "needs Wine's loader for the script";
        folder_ = TestFolder("command_line_e2e");
        ASSERT_TRUE(WaitFor([&] { return PatternShown(); }));
    }

    // The two clicks of the area from (40, 10) to (160, 100) of the pattern, once Tessary asks
    // for them (xdotool clicks, as a script gives them): the second only after the band shows
    // that the first one was taken.
    void ClickTheArea(const ScriptRun& run) {
        ASSERT_TRUE(run.Prompted()) << "out: " << run.Out() << " err: " << run.Err();
        const RECT rc = pattern_.Rect();
        HWND tessary = TessaryWindow();
        ASSERT_TRUE(tessary != nullptr);
        ASSERT_TRUE(PointerClick(rc.left + 40, rc.top + 10));
        PumpMessages();
        for (int i = 0; i < 2; ++i) HandledThere(tessary);
        ASSERT_TRUE(PointerTo(rc.left + 160, rc.top + 100));
        const COLORREF c = PatternAt(70, 10);
        const COLORREF inverted = RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
        ASSERT_TRUE(WaitFor([&] { return ScreenPixel(rc.left + 70, rc.top + 10) == inverted; }, 5000))
            << "the band follows the pointer";
        ASSERT_TRUE(PointerClick(rc.left + 160, rc.top + 100));
    }

    // The file holds the area of the pattern that ClickTheArea chose.
    void ExpectTheArea(const std::string& path) {
        Picture picture;
        ASSERT_TRUE(Decode(WaitFile(path), &picture)) << path;
        ASSERT_EQ(120, picture.w);
        ASSERT_EQ(90, picture.h);
        EXPECT_EQ(0, WrongPixels(picture, [](int x, int y) { return PatternAt(x + 40, y + 10); }));
    }

    std::string folder_;
};

TEST_F(CommandLineE2e, BadArgumentsEndAtOnceWithCodeTwoAndTheirLine) {
    const struct {
        const char* args;
        const char* line;
    } cases[] = {
        {"/capture", "Tessary: /capture needs screen, window or area"},
        {"/capture desk /clipboard", "Tessary: /capture needs screen, window or area, not \"desk\""},
        {"/capture screen", "Tessary: /capture needs /save PATH or /clipboard"},
        {"/capture screen /save a.tif", "Tessary: /save needs a name ending in .bmp, .jpg, .gif or .png: \"a.tif\""},
        {"/capture screen /delay 99 /clipboard", "Tessary: /delay needs a number of seconds from 0 to 60, not \"99\""},
        {"/captur screen /save a.png", "Tessary: unknown argument \"/captur\" (Tessary.exe /? shows the usage)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ScriptRun run(folder_, "", c.args);
        ASSERT_TRUE(run.Started());
        // The user interface would wait for its user: ending on its own is its not starting.
        ASSERT_TRUE(run.Ended()) << "a bad argument ends the run at once";
        EXPECT_EQ(2, run.Code());
        EXPECT_EQ(c.line, run.Err());
        EXPECT_EQ("", run.Out());
    }
    ScriptRun usage(folder_, "", "'/?'");
    ASSERT_TRUE(usage.Ended());
    EXPECT_EQ(0, usage.Code());
    EXPECT_EQ(0u, usage.Out().rfind("Usage: Tessary.exe [/tray]", 0)) << usage.Out();
    EXPECT_NE(std::string::npos, usage.Out().find("start /wait")) << "the usage says how a console waits";
    EXPECT_EQ("", usage.Err());

    // As the README has it for cmd: start /wait, then the code in ERRORLEVEL.
    const std::string fromCmd = folder_ + "cmd\\";
    ASSERT_TRUE(CreateDirectoryA(fromCmd.c_str(), nullptr));
    ScriptRun cmd(fromCmd, "",
                  "cmd /c 'start /wait \"\" \"" + ProgramFolder() + "\\Tessary.exe\" /capture desk /clipboard & echo code %ERRORLEVEL%'",
                  true);
    ASSERT_TRUE(cmd.Ended());
    EXPECT_EQ("code 2", cmd.Out());
}

// Without a copy running: two clicks, the file under a name relative to the script's folder
// (in a language outside the code page), no window shown, and the run ends by itself.
TEST_F(CommandLineE2e, AreaWithoutARunningCopySavesTheTwoClicksRectangleAndEnds) {
    const std::string work = u8"Снимки 写真";
    ASSERT_TRUE(CreateDirectoryW(WideOf(folder_ + work).c_str(), nullptr));
    ScriptRun run(folder_, work, u8"/capture area /save 'экран.png'");
    ASSERT_TRUE(run.Started());
    ASSERT_NO_FATAL_FAILURE(ClickTheArea(run));
    ASSERT_TRUE(run.Ended()) << "the run ends once the picture is saved";
    EXPECT_EQ(0, run.Code()) << run.Err();
    EXPECT_EQ("", run.Err());
    EXPECT_NO_FATAL_FAILURE(ExpectTheArea(folder_ + work + u8"\\экран.png"));
    EXPECT_EQ(0, ProcessesNamed("Tessary.exe"));
}

// The window in front after the delay, to the clipboard, for another program to paste.
TEST_F(CommandLineE2e, WindowInFrontGoesToTheClipboard) {
    SetForegroundWindow(pattern_.Hwnd());
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == pattern_.Hwnd(); }));
    const DWORD before = GetClipboardSequenceNumber();
    ScriptRun run(folder_, "", "/capture window /delay 1 /clipboard");
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(0, run.Code()) << run.Err();
    const std::string pasted = folder_ + "pasted.bmp";
    ASSERT_EQ(0, RunClipboardReader(pasted, &before)) << "the other program read a new CF_DIB";
    Picture picture;
    ASSERT_TRUE(Decode(ReadBytes(pasted), &picture));
    ASSERT_EQ(kPatternW, picture.w);
    ASSERT_EQ(kPatternH, picture.h);
    EXPECT_EQ(0, WrongPixels(picture, PatternAt));
}

// With a copy running, that copy takes the area (its preview shows it) and answers; a second
// request while it waits for the clicks is refused as busy, and the copy runs on.
TEST_F(CommandLineE2e, ARunningCopyTakesTheAreaAndARequestMeanwhileIsRefused) {
    ASSERT_TRUE(app_.Start());
    ScriptRun run(folder_, "", "/capture area /save area.png");
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Prompted());
    ASSERT_EQ(2, ProcessesNamed("Tessary.exe")) << "the running copy, and the run that waits for its answer";

    const std::string second = folder_ + "second\\";
    ASSERT_TRUE(CreateDirectoryA(second.c_str(), nullptr));
    ScriptRun busy(second, "", "/capture screen /clipboard");
    ASSERT_TRUE(busy.Ended());
    EXPECT_EQ(1, busy.Code());
    EXPECT_EQ("Tessary: the running Tessary is busy (a capture, a print or a dialog): try again when it is done",
              busy.Err());

    ASSERT_NO_FATAL_FAILURE(ClickTheArea(run));
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(0, run.Code()) << run.Err();
    EXPECT_NO_FATAL_FAILURE(ExpectTheArea(folder_ + "area.png"));
    EXPECT_TRUE(WaitFor([&] { return PreviewShows(120, 90, [](int x, int y) { return PatternAt(x + 40, y + 10); }); }))
        << "the running copy shows the picture it took";
    EXPECT_FALSE(app_.Exited(0)) << "the running copy goes on";
    EXPECT_EQ(1, ProcessesNamed("Tessary.exe"));
}

// A save that cannot be made, and Escape while the area waits: code 1, the reason, no file.
TEST_F(CommandLineE2e, AFailedSaveAndEscapeEndWithCodeOneAndTheirLine) {
    ScriptRun failed(folder_, "", "/capture screen /save missing/shot.png");
    ASSERT_TRUE(failed.Ended());
    EXPECT_EQ(1, failed.Code());
    EXPECT_EQ("Tessary: Unable to create " + folder_ + "missing\\shot.png.", failed.Err());

    ScriptRun cancelled(folder_, "", "/capture area /save area.png");
    ASSERT_TRUE(cancelled.Prompted());
    Tap(VK_ESCAPE);
    ASSERT_TRUE(cancelled.Ended());
    EXPECT_EQ(1, cancelled.Code());
    EXPECT_EQ("Tessary: the capture was called off", cancelled.Err());
    EXPECT_FALSE(Exists(folder_ + "area.png"));
}

}  // namespace
