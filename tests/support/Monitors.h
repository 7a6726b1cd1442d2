// The two-monitor tests: the desk they need, and what they skip or fail without it. The
// two-monitor layer of the test command sets TESSARY_TWO_MONITORS; there a desk of one monitor
// is a failure of the layer's set-up, elsewhere it is simply not the desk these tests run on.
#pragma once

#include "tests/support/TestFiles.h"
#include "tests/support/TestPattern.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace tessary_e2e {

inline bool InTwoMonitorLayer() { return std::getenv("TESSARY_TWO_MONITORS") != nullptr; }

#define TESSARY_NEED_TWO_MONITORS()                                                                   \
    do {                                                                                              \
        if (GetSystemMetrics(SM_CMONITORS) < 2) {                                                     \
            ASSERT_FALSE(::tessary_e2e::InTwoMonitorLayer()) << "the two-monitor layer sees one monitor"; \
            GTEST_SKIP() << "one monitor: these tests need two";                                      \
        }                                                                                             \
    } while (0)

// Changes the layout of the X server's two outputs while every program runs: where is
// --left-of, --right-of or --above (the 800 x 600 monitor beside the 1024 x 768 primary). The
// plain query after it makes the dummy driver probe its outputs again.
inline bool MonitorLayout(const char* where) {
    return RunUnixScript(std::string("xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --primary --output DUMMY1 ") +
                             "--mode 800x600 " + where + " DUMMY0 && xrandr >/dev/null",
                         20000) == 0;
}

}  // namespace tessary_e2e

namespace tessary_e2e {

// The current image as another program gets it: CTRL+C in Tessary (in the window from, an edit
// window's own picture; null: the main window's), then clipboard_reader (a program of its own,
// as a paint program is) writes the clipboard's CF_DIB as a BMP file, which stb_image decodes.
// Exact to the pixel, whatever the picture's size.
inline ::testing::AssertionResult CopiedPicture(const TessaryProcess& app, const std::string& out, Picture* picture,
                                                HWND from = nullptr) {
    if (!app.Foreground(from)) return ::testing::AssertionFailure() << "Tessary does not come to the front";
    const DWORD before = GetClipboardSequenceNumber();
    app.CatchUp();
    SendKey(VK_CONTROL, false);
    Tap('C');
    SendKey(VK_CONTROL, true);
    const std::string exe = ProgramFolder() + "\\clipboard_reader.exe";
    std::string command = "\"" + exe + "\" \"" + out + "\" " + std::to_string(before);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, ProgramFolder().c_str(), &si, &pi))
        return ::testing::AssertionFailure() << "the clipboard reader does not start";
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (code != 0) return ::testing::AssertionFailure() << "the clipboard reader answered " << code;
    if (!Decode(ReadBytes(out), picture)) return ::testing::AssertionFailure() << "the copied picture does not decode";
    return ::testing::AssertionSuccess();
}

// Every pixel of the picture in the rectangle (x, y, w, h) is the pattern's pixel at (x - px,
// y - py): the test pattern put at (px, py) of the picture. The first few differences are named.
inline ::testing::AssertionResult PatternInPicture(const Picture& picture, int px, int py, int x, int y, int w, int h) {
    int wrong = 0;
    std::ostringstream first;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const bool inside = i >= 0 && j >= 0 && i < picture.w && j < picture.h;
            const COLORREF want = PatternAt(i - px, j - py);
            if (inside && picture.At(i, j) == want) continue;
            if (wrong++ < 3)
                first << " (" << i << "," << j << ") is " << (inside ? "" : "outside the picture ") << std::hex
                      << (inside ? picture.At(i, j) : 0) << " not " << want << std::dec;
        }
    if (wrong) return ::testing::AssertionFailure() << wrong << " pixels wrong:" << first.str();
    return ::testing::AssertionSuccess();
}

// Every pixel of the rectangle (x, y, w, h) of the picture is black.
inline ::testing::AssertionResult BlackInPicture(const Picture& picture, int x, int y, int w, int h) {
    int wrong = 0;
    std::ostringstream first;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (picture.At(i, j) != RGB(0, 0, 0) && wrong++ < 3)
                first << " (" << i << "," << j << ") is " << std::hex << picture.At(i, j) << std::dec;
    if (wrong) return ::testing::AssertionFailure() << wrong << " pixels not black:" << first.str();
    return ::testing::AssertionSuccess();
}

}  // namespace tessary_e2e
