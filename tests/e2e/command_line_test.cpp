// The command line as a script uses it: `wine Tessary.exe /capture ...` from a shell, with its
// output, error stream and exit code in files. An area is chosen with two real clicks once
// Tessary says so; the picture is read back from the file or the clipboard. With no copy
// running the run shows no window and ends; with one running, that copy takes the capture and
// the run ends with its answer. Bad arguments end at once with code 2 and their line.
#include "edit/EditResources.h"
#include "tests/support/ClipboardReader.h"
#include "tests/support/PatternSession.h"
#include "tests/support/UnixCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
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

// With a copy running, that copy takes the area and answers; a second request while it waits
// for the clicks is refused as busy, and the copy runs on without the script's picture.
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
    EXPECT_FALSE(app_.Exited(0)) << "the running copy goes on";
    EXPECT_EQ(1, ProcessesNamed("Tessary.exe"));
    // The script's picture was its own: the running copy still has none of its own to save.
    ASSERT_TRUE(ClickButton(app_, IDC_SAVE_FILE));
    EXPECT_EQ("Nothing To Save!! Capture A Screen First!!", AnswerBox(app_, "Error", IDOK));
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

const char kBusyLine[] = "Tessary: the running Tessary is busy (a capture, a print or a dialog): try again when it is done";

// A dialog or box of the running copy is up: a request is refused as busy, so that it can never
// become what the user's Save then writes; once the dialog is answered, the user's file holds
// the user's picture, and a request is taken again once the box is gone.
TEST_F(CommandLineE2e, ARequestWhileADialogOrBoxIsUpIsRefusedAndTheUsersSaveKeepsTheirPicture) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    // Run with a box of the program up, and again once it has been answered.
    auto refusedWhileUp = [&](HWND box, const char* name, int answer = IDOK) {
        ScriptRun during(folder_, "", std::string("/capture screen /save ") + name + ".png");
        ASSERT_TRUE(during.Ended());
        EXPECT_EQ(1, during.Code());
        EXPECT_EQ(kBusyLine, during.Err());
        PostMessageA(box, WM_COMMAND, answer, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        ScriptRun after(folder_, "", std::string("/capture screen /save ") + name + "-after.png");
        ASSERT_TRUE(after.Ended());
        EXPECT_EQ(0, after.Code()) << after.Err();
        EXPECT_FALSE(Exists(folder_ + name + ".png"));
        EXPECT_TRUE(Exists(folder_ + name + "-after.png"));
    };
    // A message box: Save with nothing captured yet.
    ASSERT_TRUE(ClickButton(app_, IDC_SAVE_FILE));
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        return (box = app_.FindOwnWhere(kDialogClassName, "Error", [](HWND h) { return GetDlgItem(h, kMessageBoxText) != nullptr; })) != nullptr;
    }));
    ASSERT_NO_FATAL_FAILURE(refusedWhileUp(box, "messagebox"));
    // The About box, as the tray menu opens it.
    PostMessageA(app_.Hwnd(), WM_COMMAND, IDC_ABOUT, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (about = app_.FindOwn(kDialogClassName, "About Tessary")) != nullptr; }));
    EXPECT_EQ(app_.Hwnd(), GetWindow(about, GW_OWNER)) << "the About box is the main window's";
    ASSERT_NO_FATAL_FAILURE(refusedWhileUp(about, "about"));

    // A dialog of an edit window (its Resize), which leaves the main window free.
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    ASSERT_TRUE(ClickButton(app_, IDC_EDIT));
    HWND edit = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (edit = app_.FindOwn("Edit", kMainWindowCaption)) != nullptr; }));
    PostMessageA(edit, WM_COMMAND, IDM_EDIT_RESIZE, 0);
    HWND resize = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (resize = app_.FindOwn(kDialogClassName, "ReSize")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(refusedWhileUp(resize, "resize", IDCANCEL));

    // The Save dialog: the request would have become what the user's Save writes.
    ASSERT_TRUE(ClickButton(app_, IDC_SAVE_FILE));
    const HWND dialog = WaitFileDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(app_.Hwnd(), GetWindow(dialog, GW_OWNER)) << "the Save dialog is the main window's";
    ScriptRun during(folder_, "", "/capture screen /save script.png");
    ASSERT_TRUE(during.Ended());
    EXPECT_EQ(1, during.Code());
    EXPECT_EQ(kBusyLine, during.Err());
    EXPECT_FALSE(Exists(folder_ + "script.png"));
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(dialog, 4, 4, folder_ + "user"));
    Picture saved;
    ASSERT_TRUE(Decode(WaitFile(folder_ + "user.png"), &saved));
    ASSERT_EQ(kPatternW, saved.w);
    ASSERT_EQ(kPatternH, saved.h);
    EXPECT_EQ(0, WrongPixels(saved, PatternAt)) << "the user's Save wrote the user's picture";
}

// A pure colour of the pattern read back from a lossy file: each channel near its value.
bool Near(COLORREF want, COLORREF got) {
    return std::abs(GetRValue(want) - GetRValue(got)) <= 8 && std::abs(GetGValue(want) - GetGValue(got)) <= 8 &&
           std::abs(GetBValue(want) - GetBValue(got)) <= 8;
}

// A request's picture is its own, at full depth: the JPEG that an 8-bit choice refuses to the
// user is written, a PNG is true colour, a GIF at 8 bits. The running copy's picture, its unsaved
// flag and its depth stay: Quit still asks, and the save it asks for writes the user's capture at
// the user's depth, also after a GIF request.
TEST_F(CommandLineE2e, ARequestsPictureIsItsOwnAndTheRunningCopysPictureFlagAndDepthStay) {
    const int deskW = GetSystemMetrics(SM_CXVIRTUALSCREEN), deskH = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const struct {
        char depthKey;  // Settings > Color Depth: 8 Bit, 24 Bit
        unsigned bits;  // of the user's save at the end
        std::vector<const char*> files;
    } cases[] = {
        {'B', 8, {"shot.jpg", "shot.png"}},
        {'T', 24, {"shot.gif"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        ASSERT_NO_FATAL_FAILURE(StartWithPattern());
        ASSERT_NO_FATAL_FAILURE(CapturePattern());
        ChooseDepth(c.depthKey);
        const RECT at = pattern_.Rect();
        for (const char* file : c.files) {
            SCOPED_TRACE(file);
            DeleteFileA((folder_ + file).c_str());
            ScriptRun run(folder_, "", std::string("/capture screen /save ") + file);
            ASSERT_TRUE(run.Ended());
            EXPECT_EQ(0, run.Code()) << run.Err();
            const std::vector<unsigned char> bytes = WaitFile(folder_ + file);
            Picture shot;
            ASSERT_TRUE(Decode(bytes, &shot));
            ASSERT_EQ(deskW, shot.w);
            ASSERT_EQ(deskH, shot.h);
            for (POINT p : kSamples)
                EXPECT_TRUE(Near(PatternAt(p.x, p.y), shot.At(at.left + p.x, at.top + p.y)))
                    << std::hex << shot.At(at.left + p.x, at.top + p.y) << " at " << std::dec << p.x << "," << p.y;
            if (std::strstr(file, ".png")) {
                ASSERT_GT(bytes.size(), 26u);
                EXPECT_EQ(8, bytes[24]) << "8 bits a channel";
                EXPECT_EQ(2, bytes[25]) << "true colour, not a palette";
            }
        }
        EXPECT_TRUE(PreviewShows(kPatternW, kPatternH, PatternAt)) << "the preview shows the user's capture";
        ASSERT_TRUE(ClickButton(app_, IDCANCEL));
        EXPECT_EQ("Save Capture Before Exiting?", AnswerBox(app_, "Save?", IDOK)) << "the capture is still unsaved";
        const std::string name = folder_ + "user" + std::to_string(c.bits);
        ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(WaitFileDialog(), 1, 4, name));
        const std::vector<unsigned char> user = WaitFile(name + ".bmp");
        ASSERT_GT(user.size(), 54u);
        EXPECT_EQ(c.bits, static_cast<unsigned>(user[28] | user[29] << 8)) << "the user's depth";
        Picture picture;
        ASSERT_TRUE(Decode(user, &picture));
        ASSERT_EQ(kPatternW, picture.w);
        ASSERT_EQ(kPatternH, picture.h);
        for (POINT p : kSamples) EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y));
        EXPECT_TRUE(app_.Exited(15000));
        app_.Stop();
    }
}

// The windows are as the user left them: a copy in the tray stays there, a shown main window
// and its edit window are shown again (they are not in the request's picture).
TEST_F(CommandLineE2e, ARequestLeavesTheRunningCopysWindowsAsTheyWere) {
    {
        TessaryProcess tray(ProgramFolder() + "\\Tessary.exe", "/tray");
        ASSERT_TRUE(tray.StartInTray());
        ScriptRun run(folder_, "", "/capture screen /save tray.png");
        ASSERT_TRUE(run.Ended());
        EXPECT_EQ(0, run.Code()) << run.Err();
        EXPECT_TRUE(Exists(folder_ + "tray.png"));
        tray.CatchUp();
        EXPECT_FALSE(IsWindowVisible(tray.Hwnd())) << "the copy in the tray did not come to the front";
    }
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    ASSERT_TRUE(ClickButton(app_, IDC_EDIT));
    HWND edit = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (edit = app_.FindOwn("Edit", kMainWindowCaption)) != nullptr; }));
    ScriptRun run(folder_, "", "/capture screen /save shown.png");
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(0, run.Code()) << run.Err();
    Picture shot;
    ASSERT_TRUE(Decode(WaitFile(folder_ + "shown.png"), &shot));
    EXPECT_TRUE(app_.Restored());
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(edit) && !IsIconic(edit); })) << "the edit window is back";
    const RECT at = pattern_.Rect();
    ASSERT_TRUE(shot.w >= at.right && shot.h >= at.bottom);
    for (POINT p : kSamples) EXPECT_EQ(PatternAt(p.x, p.y), shot.At(at.left + p.x, at.top + p.y));
}

// The running copy's user-interface thread held still while what a user or script does meanwhile
// is queued: on release it meets everything queued in one go, ahead of its capture's timer
// (a timer's tick comes only when nothing else waits).
class HeldStill {
public:
    explicit HeldStill(HWND window) {
        const DWORD id = GetWindowThreadProcessId(window, nullptr);
        m_thread = id ? OpenThread(THREAD_SUSPEND_RESUME, FALSE, id) : nullptr;
        m_held = m_thread && SuspendThread(m_thread) != static_cast<DWORD>(-1);
    }
    ~HeldStill() { Release(); }
    bool Held() const { return m_held; }
    void Release() {
        if (m_held) ResumeThread(m_thread);
        m_held = false;
        if (m_thread) CloseHandle(m_thread);
        m_thread = nullptr;
    }

private:
    HANDLE m_thread = nullptr;
    bool m_held = false;
};

// A request's answer window (a hand-over on its way) is there.
bool RequestOnItsWay() { return FindWindowExW(HWND_MESSAGE, nullptr, L"TessaryHandOverAnswer", nullptr) != nullptr; }

// Escape while a request's capture waits on its short timer calls the request off, and its
// capture is not taken afterwards as the user's: the preview keeps the user's capture.
TEST_F(CommandLineE2e, EscapeBeforeARequestsPictureIsTakenLeavesTheUsersPicture) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    ScriptRun run(folder_, "", "/capture screen /save escaped.png");
    ASSERT_TRUE(run.Started());
    // The job has hidden the window and set its capture's timer: Escape comes before its tick.
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(app_.Hwnd()); }, 30000)) << "the request's capture started";
    {
        HeldStill held(app_.Hwnd());
        ASSERT_TRUE(held.Held());
        Tap(VK_ESCAPE);
    }
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(1, run.Code());
    EXPECT_EQ("Tessary: the capture was called off", run.Err());
    EXPECT_FALSE(Exists(folder_ + "escaped.png"));
    EXPECT_TRUE(app_.Restored());
    // Once the window has painted again, its preview keeps the user's capture past the time the
    // called-off capture's timer would have taken the screen.
    ASSERT_TRUE(WaitFor([&] { return PreviewShows(kPatternW, kPatternH, PatternAt); }, 15000));
    EXPECT_FALSE(WaitFor([&] { return !PreviewShows(kPatternW, kPatternH, PatternAt); }, 2000))
        << "the preview still shows the user's capture, not the called-off screen";
}

// A request that comes while the user's Capture Screen waits on its short timer is refused: taken,
// its own picture would be that capture, the user's capture would be lost and the window, hidden
// for it, would stay hidden. The user's capture is taken, and their Save writes it.
TEST_F(CommandLineE2e, ARequestDuringTheUsersCaptureScreenLeavesThatCaptureTheUsers) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    const int deskW = GetSystemMetrics(SM_CXVIRTUALSCREEN), deskH = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    std::unique_ptr<ScriptRun> request;
    {
        HeldStill held(app_.Hwnd());
        ASSERT_TRUE(held.Held());
        // The user's click first, then the script's request, both waiting for the copy.
        ASSERT_TRUE(SendNotifyMessageA(app_.Hwnd(), WM_COMMAND, MAKEWPARAM(IDC_CAPTURE_SCREEN, BN_CLICKED),
                                       reinterpret_cast<LPARAM>(GetDlgItem(app_.Hwnd(), IDC_CAPTURE_SCREEN))));
        request = std::make_unique<ScriptRun>(folder_, "", "/capture screen /save during.png");
        ASSERT_TRUE(request->Started());
        ASSERT_TRUE(WaitFor(RequestOnItsWay, 30000));
    }
    ASSERT_TRUE(request->Ended());
    if (request->Code() != 0) EXPECT_EQ(kBusyLine, request->Err());
    EXPECT_TRUE(app_.Restored()) << "the window hidden for the user's capture is back";
    ASSERT_TRUE(ClickButton(app_, IDC_SAVE_FILE));
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(WaitFileDialog(), 1, 4, folder_ + "users"));
    Picture saved;
    ASSERT_TRUE(Decode(WaitFile(folder_ + "users.bmp"), &saved));
    EXPECT_EQ(deskW, saved.w) << "the user's Save wrote the user's Capture Screen";
    EXPECT_EQ(deskH, saved.h);
}

// Quit chosen while a request waits for its area's clicks: the request is called off, and the
// question about the user's unsaved capture is the user's to answer (not taken as the request's).
TEST_F(CommandLineE2e, QuitDuringARequestCallsItOffAndAsksTheUser) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    ScriptRun run(folder_, "", "/capture area /save quit.png");
    ASSERT_TRUE(run.Prompted());
    PostMessageA(app_.Hwnd(), WM_COMMAND, IDM_TRAY_QUIT, 0);  // as the tray menu's Quit
    EXPECT_EQ("Save Capture Before Exiting?", AnswerBox(app_, "Save?", IDCANCEL)) << "the user is asked";
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(1, run.Code());
    EXPECT_EQ("Tessary: the capture was called off", run.Err());
    EXPECT_TRUE(app_.Exited(15000));
    EXPECT_FALSE(Exists(folder_ + "quit.png"));
}

// A box of the user's own while a request waits for its area's clicks is the user's: it is shown,
// and it is not the request's failure (the request's file is written, and it says so).
TEST_F(CommandLineE2e, AUsersBoxDuringARequestIsShownAndIsNotTheRequestsFailure) {
    ASSERT_TRUE(app_.Start());
    ScriptRun run(folder_, "", "/capture area /save area.png");
    ASSERT_TRUE(run.Prompted());
    PostMessageA(app_.Hwnd(), WM_COMMAND, IDC_SAVE_FILE, 0);  // Save, with nothing captured
    EXPECT_EQ("Nothing To Save!! Capture A Screen First!!", AnswerBox(app_, "Error", IDOK)) << "the user's box is shown";
    ASSERT_NO_FATAL_FAILURE(ClickTheArea(run));
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(0, run.Code()) << run.Err();
    EXPECT_EQ("", run.Err());
    EXPECT_NO_FATAL_FAILURE(ExpectTheArea(folder_ + "area.png"));
}

// The files of a folder whose names end in ".tmp" (what a write beside its target leaves when
// it is not cleaned up).
int TempFilesIn(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*.tmp").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do ++count;
    while (FindNextFileA(find, &found));
    FindClose(find);
    return count;
}

// A request's save goes through the same writers as Save: written beside its target and moved
// over it once whole. A target that cannot be replaced (a folder of that name) ends the request
// with code 1 and the writer's own line, leaves the folder as it was and no temporary file; a
// file that is there is replaced by the whole picture.
TEST_F(CommandLineE2e, ARequestsSaveIsWrittenWholeOrFailsWithTheSavesLine) {
    ASSERT_TRUE(app_.Start());
    const struct {
        const char* name;
        const char* line;  // after "Tessary: ", with PATH for the target
    } cases[] = {
        {"shot.bmp", "Unable to create PATH."},
        {"shot.png", "Unable to create PATH."},
        {"shot.gif", "Unable to create PATH."},
        {"shot.jpg", "Can't Open File!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder_ + c.name;
        ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
        WriteBytes(target + "\\inside.txt", std::vector<unsigned char>{'x'});
        ScriptRun refused(folder_, "", std::string("/capture screen /save ") + c.name);
        ASSERT_TRUE(refused.Ended());
        EXPECT_EQ(1, refused.Code());
        std::string line = c.line;
        if (line.find("PATH") != std::string::npos) line.replace(line.find("PATH"), 4, target);
        EXPECT_EQ("Tessary: " + line, refused.Err());
        EXPECT_TRUE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << "the folder is as it was";
        EXPECT_TRUE(Exists(target + "\\inside.txt"));
        EXPECT_EQ(0, TempFilesIn(folder_)) << "no temporary file is left";

        // A file of the name: replaced by the whole picture.
        DeleteFileA((target + "\\inside.txt").c_str());
        ASSERT_TRUE(RemoveDirectoryA(target.c_str()));
        WriteBytes(target, std::vector<unsigned char>{'o', 'l', 'd'});
        ScriptRun replaced(folder_, "", std::string("/capture screen /save ") + c.name);
        ASSERT_TRUE(replaced.Ended());
        EXPECT_EQ(0, replaced.Code()) << replaced.Err();
        Picture picture;
        EXPECT_TRUE(Decode(ReadBytes(target), &picture)) << "the old file was replaced by the picture";
        EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), picture.w);
        EXPECT_EQ(0, TempFilesIn(folder_));
    }
    EXPECT_FALSE(app_.Exited(0)) << "the running copy goes on";
}

// A save name that the system takes for a device (nul.png is the device NUL) is a bad argument,
// with or without a copy running: never the running copy's "busy", which it is not.
TEST_F(CommandLineE2e, ASaveNameThatIsADeviceIsABadArgumentNotABusyCopy) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "a copy running" : "no copy running");
        if (running) ASSERT_TRUE(app_.Start());
        for (const char* name : {"nul.png", "con.jpg"}) {
            SCOPED_TRACE(name);
            ScriptRun run(folder_, "", std::string("/capture screen /save ") + name);
            ASSERT_TRUE(run.Ended());
            EXPECT_EQ(2, run.Code());
            EXPECT_EQ(0u, run.Err().rfind("Tessary: /save needs a name ending in .bmp, .jpg, .gif or .png: ", 0)) << run.Err();
        }
        if (running) EXPECT_FALSE(app_.Exited(0)) << "the running copy goes on";
    }
}

// A request that comes from any other program is refused, even one whose window bears the name
// of the hand-over's answer window; the copy then takes a real request as before.
TEST_F(CommandLineE2e, ARequestFromAnotherProgramIsRefused) {
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TessaryHandOverAnswer";
    RegisterClassW(&wc);
    HWND lookalike = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, lookalike);
    const std::string request = "/capture screen /save \"" + folder_ + "foreign.png\"";
    COPYDATASTRUCT data = {};
    data.dwData = 0x54534300;  // the hand-over's request
    data.cbData = static_cast<DWORD>(request.size() + 1);
    data.lpData = const_cast<char*>(request.c_str());
    DWORD_PTR taken = 99;
    ASSERT_TRUE(SendMessageTimeoutA(app_.Hwnd(), WM_COPYDATA, reinterpret_cast<WPARAM>(lookalike),
                                    reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000, &taken));
    EXPECT_EQ(0u, taken) << "refused";
    DestroyWindow(lookalike);

    ScriptRun real(folder_, "", "/capture screen /save real.png");
    ASSERT_TRUE(real.Ended());
    EXPECT_EQ(0, real.Code()) << real.Err();
    EXPECT_TRUE(Exists(folder_ + "real.png"));
    EXPECT_FALSE(Exists(folder_ + "foreign.png")) << "the foreign request was never done";
}

// Tessary.exe started as a shortcut or the Run box starts it (by a program that is no console
// program, with no console and no streams: shortcut_start.exe beside the tests), or hidden as
// a scheduled task is. The exit code is Tessary's.
class ShortcutStart {
public:
    ShortcutStart(const std::string& args, bool hidden) {
        std::wstring line = WideOf("\"" + ProgramFolder() + "\\shortcut_start.exe\" " + (hidden ? "hide " : "") + "\"" +
                                   ProgramFolder() + "\\Tessary.exe\" " + args);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        m_started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                                   WideOf(ProgramFolder()).c_str(), &si, &m_pi) != FALSE;
    }
    ~ShortcutStart() {
        if (!m_started) return;
        if (HWND box = FindBox()) PostMessageA(box, WM_COMMAND, IDOK, 0);
        Ended();
        CloseHandle(m_pi.hProcess);
        CloseHandle(m_pi.hThread);
    }
    bool Started() const { return m_started; }
    // Tessary's box (class and caption as every box of the program), once shown; null after 15 s.
    HWND Box() const {
        HWND found = nullptr;
        WaitFor([&] { return (found = FindBox()) != nullptr; }, 15000);
        return found;
    }
    bool Ended(DWORD timeoutMs = 15000) const {
        return WaitFor([&] { return WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs);
    }
    DWORD Code() const {
        DWORD code = 0;
        GetExitCodeProcess(m_pi.hProcess, &code);
        return code;
    }

private:
    // A visible box of a Tessary.exe: a box's text, and no menu as the main window has.
    static HWND FindBox() {
        HWND found = nullptr;
        while ((found = FindWindowExA(nullptr, found, kDialogClassName, kMainWindowCaption)) != nullptr)
            if (IsWindowVisible(found) && !GetMenu(found) && GetDlgItem(found, kMessageBoxText)) return found;
        return nullptr;
    }

    bool m_started = false;
    PROCESS_INFORMATION m_pi{};
};

// With no console to write to, bad arguments and the usage are shown in a box with the same
// text, and the exit code is the one a script gets; a hidden start shows nothing and ends.
TEST_F(CommandLineE2e, BadArgumentsAndTheUsageWithoutAConsoleShowTheirTextInABox) {
    {
        ShortcutStart bad("/capture desk /clipboard", false);
        ASSERT_TRUE(bad.Started());
        const HWND box = bad.Box();
        ASSERT_NE(nullptr, box) << "the line is shown";
        EXPECT_EQ("Tessary: /capture needs screen, window or area, not \"desk\"", BoxText(box));
        EXPECT_FALSE(bad.Ended(0)) << "the box waits for its user";
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(bad.Ended());
        EXPECT_EQ(2u, bad.Code());
    }
    {
        ShortcutStart usage("/?", false);
        const HWND box = usage.Box();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(0u, BoxText(box).rfind("Usage: Tessary.exe [/tray]", 0)) << BoxText(box);
        EXPECT_NE(std::string::npos, BoxText(box).find("start /wait"));
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(usage.Ended());
        EXPECT_EQ(0u, usage.Code());
    }
    ShortcutStart hidden("/capture desk /clipboard", true);
    ASSERT_TRUE(hidden.Ended()) << "a hidden start has no one to answer a box";
    EXPECT_EQ(2u, hidden.Code());
}

// One of Tessary's boxes, captioned "Tessary" as the main window is and on top of it, is not
// taken for the main window: with only the box up a start comes up as the program, and a
// request then goes to the main window, not to the box.
TEST_F(CommandLineE2e, ABoxOfTessaryIsNotTakenForTheMainWindow) {
    ShortcutStart bad("/capture desk /clipboard", false);
    const HWND box = bad.Box();
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(box, FindWindowA(kDialogClassName, kMainWindowCaption)) << "the box is what class and caption find";
    ASSERT_TRUE(app_.Start()) << "no copy is running: the start is the program, not \"Tessary Is Already Running\"";
    SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return FindWindowA(kDialogClassName, kMainWindowCaption) == box; }))
        << "the box is above the main window";
    ScriptRun run(folder_, "", "/capture screen /save boxup.png");
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(0, run.Code()) << run.Err();
    EXPECT_TRUE(Exists(folder_ + "boxup.png"));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(bad.Ended());
}

}  // namespace
