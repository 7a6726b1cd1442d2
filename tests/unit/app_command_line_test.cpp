// The command line: the arguments split as the platform's run time splits them, and the
// switches of the one table read into the flags, whatever their case or leading character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Feeds literal command lines to the functions of app/CommandLine.h and compares what comes back,
// row by row, so a new case is usually one more table row. Text goes through SplitCommandLine into
// arguments, or through ParseCommandLine into a CommandLineFlags whose error text is empty when
// the line is good. For the hand-over to a running copy, CommandLineOfRequest writes the flags
// back as text, and ReadRequestRecord reads that text, closed by one NUL, into flags again. The
// tests share no state and may run in any order.
TEST(CommandLine, SplitsAsTheRunTimeDoes) {
    const struct {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"/tray", {"/tray"}},
        {"  /tray\t-x  ", {"/tray", "-x"}},
        {"\"C:\\My Pictures\\a b.bmp\" /tray", {"C:\\My Pictures\\a b.bmp", "/tray"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"\\\\server\\share", {"\\\\server\\share"}},
        {"a\\\\\"b c\"", {"a\\b c"}},    // 2n backslashes, quote: n, the quote groups
        {"a\\\\\\\"b c", {"a\\\"b", "c"}},  // 2n+1 backslashes, quote: n and a literal quote
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
    };
    // Whole vectors are compared, so the number of arguments counts too: a line of blanks gives no
    // argument at all, while a pair of quotes with nothing between them gives one empty argument.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.args, SplitCommandLine(c.line));
    }
}

// An unknown switch does not stop the reading: "/x /tray -Y" still sets the tray flag, while the
// error keeps naming "/x" and not the later "-Y". A word without a slash or dash is passed over
// here, which holds only as long as the line asks for no capture.
TEST(CommandLine, TraySwitchInAnyCaseWithSlashOrDash) {
    const struct {
        const char* line;
        bool tray;
        const char* error;  // the line printed for a switch no one knows; null: none
    } cases[] = {
        {"", false, nullptr},
        {"/tray", true, nullptr},
        {"-tray", true, nullptr},
        {"/TRAY", true, nullptr},
        {"/Tray /tray", true, nullptr},
        {"\"/tray\"", true, nullptr},
        {"tray", false, nullptr},              // not a switch: ignored
        {"/", false, nullptr},
        {"picture.bmp /tray", true, nullptr},  // a file name is not a switch of ours
        {"/tray2", false, "unknown argument \"/tray2\""},  // a switch is matched whole
        {"/tra", false, "unknown argument \"/tra\""},
        {"/x /tray -Y", true, "unknown argument \"/x\""},  // the first one is named
        {"/captur screen /save a.png", false, "unknown argument \"/captur\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLineFlags flags = ParseCommandLine(c.line);
        EXPECT_EQ(c.tray, flags.bTray);
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // message begins with the expected text. Whatever follows that text is free to change
        // without breaking a row.
        if (c.error) EXPECT_EQ(0u, flags.error.rfind(c.error, 0)) << flags.error;
        else EXPECT_EQ("", flags.error);
    }
}

// A quoted program name ends at its closing quote even when no blank follows, and an unclosed
// quote takes the whole line, which leaves no arguments. Blanks after the name are dropped, but
// quotes in the rest stay as they are, since the result still has to be split.
TEST(CommandLine, ArgumentsFollowTheProgramsName) {
    const struct {
        const char* whole;
        const char* args;
    } cases[] = {
        {"Tessary.exe", ""},
        {"Tessary.exe /tray", "/tray"},
        {"C:\\T\\Tessary.exe  \t/capture screen", "/capture screen"},
        {"\"C:\\Program Files\\Tessary\\Tessary.exe\" /capture area /save \"a b.png\"",
         "/capture area /save \"a b.png\""},
        {"\"C:\\x y\\Tessary.exe\"/tray", "/tray"},
        {"\"unclosed /tray", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whole);
        EXPECT_EQ(c.args, ArgumentsAfterProgramName(c.whole));
    }
}

// Every field of a capture request.
void ExpectSameRequest(const CommandLineFlags& want, const CommandLineFlags& got) {
    // The error text and bTray are not compared here, so a caller that cares about them checks
    // them itself. EXPECT rather than ASSERT lets one run show every field that differs.
    EXPECT_EQ(want.capture, got.capture);
    EXPECT_EQ(want.delaySeconds, got.delaySeconds);
    EXPECT_EQ(want.bPointer, got.bPointer);
    EXPECT_EQ(want.savePath, got.savePath);
    EXPECT_EQ(want.saveType, got.saveType);
    EXPECT_EQ(want.bClipboard, got.bClipboard);
}

// What a running copy is handed reads back as the request it came from.
TEST(CommandLine, HandedOverRequestReadsBackTheSame) {
    // The paths cover a blank, a network share with UTF-8 letters and an upper-case ending, and a
    // path given without quotes. A \x escape runs on through every hex digit after it; here a "t"
    // and a blank end it, whereas a letter from a to f placed there would be swallowed into the
    // byte.
    for (const char* line : {"/capture screen /save \"C:\\My Pictures\\a.png\"",
                             "/capture window /delay 5 /pointer /clipboard",
                             "/capture area /save \"\\\\server\\share\\\xc3\xa9t\xc3\xa9 b.JPG\" /clipboard",
                             "/capture area /delay 60 /save C:\\x.gif"}) {
        SCOPED_TRACE(line);
        const CommandLineFlags first = ParseCommandLine(line);
        // Two failed parses could agree in every field and prove nothing, so a line that does not
        // parse ends the test here.
        ASSERT_EQ("", first.error);
        // The fields are compared and not the text, because the written form may differ from the
        // line typed: the path C:\x.gif comes in without quotes, but the hand-over's form has
        // them.
        const CommandLineFlags again = ParseCommandLine(CommandLineOfRequest(first));
        EXPECT_EQ("", again.error);
        ExpectSameRequest(first, again);
    }
}

}  // namespace

namespace {

// A capture from the command line: every good form, and each bad one with the line it prints.
TEST(CommandLine, CaptureRequestsGoodAndBad) {
    // With a capture on the line the parser is stricter than with /tray alone: a stray word or
    // /tray itself becomes an unknown argument. A switch is never taken as the value of the one
    // before it, so "/save /clipboard" lacks a file name and "/delay /clipboard" lacks a number.
    const struct {
        const char* line;
        CommandLineCapture capture;
        // Seconds, from 0 to 60: the rows take 60 and refuse 61 and -1. Without /delay the count
        // is 0, the same as "/delay 0".
        int delay;
        bool pointer;
        const char* save;
        // Follows the ending of the name in any case: 1 for .bmp, 2 for .jpg, 3 for .gif, 4 for
        // .png, and 0 when no path is given. Only the last part of the path counts, so "d.e\f.jpg"
        // is 2 while "a.d\b" has no ending and is refused.
        int type;
        bool clipboard;
        const char* error;  // the start of the line printed; null: none
    } cases[] = {
        {"/capture screen /save a.png", CommandLineCapture::Screen, 0, false, "a.png", 4, false, nullptr},
        {"/CAPTURE Window /clipboard", CommandLineCapture::Window, 0, false, "", 0, true, nullptr},
        {"-capture area /delay 3 /pointer /save \"C:\\My Pictures\\x.JPG\" /clipboard", CommandLineCapture::Area, 3, true,
         "C:\\My Pictures\\x.JPG", 2, true, nullptr},
        {"/capture screen /save b.bmp", CommandLineCapture::Screen, 0, false, "b.bmp", 1, false, nullptr},
        {"/capture screen /save c.gif /delay 0", CommandLineCapture::Screen, 0, false, "c.gif", 3, false, nullptr},
        {"/capture screen /save \"d.e\\f.jpg\"", CommandLineCapture::Screen, 0, false, "d.e\\f.jpg", 2, false, nullptr},
        {"/capture screen /save f.jpeg", CommandLineCapture::Screen, 0, false, "f.jpeg", 0, false, "/save needs a name ending in"},
        {"/capture screen /delay 60 /clipboard", CommandLineCapture::Screen, 60, false, "", 0, true, nullptr},
        {"/capture", CommandLineCapture::None, 0, false, "", 0, false, "/capture needs screen, window or area"},
        {"/capture desk /clipboard", CommandLineCapture::None, 0, false, "", 0, true, "/capture needs screen, window or area, not \"desk\""},
        {"/capture screen", CommandLineCapture::Screen, 0, false, "", 0, false, "/capture needs /save PATH or /clipboard"},
        {"/capture screen /save", CommandLineCapture::Screen, 0, false, "", 0, false, "/save needs a file name"},
        {"/capture screen /save /clipboard", CommandLineCapture::Screen, 0, false, "", 0, true, "/save needs a file name"},
        {"/capture screen /save a.tif", CommandLineCapture::Screen, 0, false, "a.tif", 0, false, "/save needs a name ending in"},
        {"/capture screen /save a.d\\b", CommandLineCapture::Screen, 0, false, "a.d\\b", 0, false, "/save needs a name ending in"},
        {"/capture screen /delay /clipboard", CommandLineCapture::Screen, 0, false, "", 0, false, "/delay needs a number"},
        {"/capture screen /delay 61 /clipboard", CommandLineCapture::Screen, 0, false, "", 0, true, "/delay needs a number"},
        {"/capture screen /delay -1 /clipboard", CommandLineCapture::Screen, 0, false, "", 0, true, "/delay needs a number"},
        {"/capture screen /clipboard /tray", CommandLineCapture::Screen, 0, false, "", 0, true, "unknown argument \"/tray\""},
        {"/capture screen /clipboard extra", CommandLineCapture::Screen, 0, false, "", 0, true, "unknown argument \"extra\""},
        {"/capture screen /capture area /clipboard", CommandLineCapture::Screen, 0, false, "", 0, true, "/capture is given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLineFlags f = ParseCommandLine(c.line);
        // A row with an error is judged by its message alone. Its other columns are not compared,
        // so they are no record of what the flags hold after a failure.
        if (c.error) {
            EXPECT_EQ(0u, f.error.rfind(c.error, 0)) << f.error;
            continue;
        }
        EXPECT_EQ("", f.error);
        // Starts from the default flags, so that a field the row does not set is expected at its
        // default.
        CommandLineFlags want;
        want.capture = c.capture;
        want.delaySeconds = c.delay;
        want.bPointer = c.pointer;
        want.savePath = c.save;
        want.saveType = c.type;
        want.bClipboard = c.clipboard;
        ExpectSameRequest(want, f);
        EXPECT_FALSE(f.bTray);
    }
}

// Asking for the usage wins over an incomplete request: "/capture screen" alone is an error for
// want of /save or /clipboard, but with /? added the error stays empty.
TEST(CommandLine, UsageAndTheTrayStartAreNoCapture) {
    for (const char* line : {"/?", "-?", "/capture screen /?"}) {
        const CommandLineFlags f = ParseCommandLine(line);
        EXPECT_TRUE(f.bUsage) << line;
        EXPECT_EQ("", f.error);
    }
    const CommandLineFlags tray = ParseCommandLine("/tray picture.bmp");
    EXPECT_TRUE(tray.bTray);
    EXPECT_EQ(CommandLineCapture::None, tray.capture);
    EXPECT_EQ("", tray.error);
}

}  // namespace

namespace {

// The running copy acts only on a record in the form its own hand-over writes: that text, one
// NUL at its end, a full save path. Everything else, however close, is refused.
TEST(CommandLine, RequestRecordOnlyInTheHandOversOwnForm) {
    // The NUL is added to a std::string and so counts in its size. Added to a bare literal, '\0'
    // would only move the pointer by zero and no terminator would be there to test.
    auto record = [](const std::string& text) { return std::string(text) + '\0'; };
    // Passes the pointer together with the full size, so a NUL in the middle of the bytes reaches
    // the reader instead of cutting the text short.
    auto reads = [](const std::string& bytes, CommandLineFlags* flags) {
        return ReadRequestRecord(bytes.data(), bytes.size(), flags);
    };
    // This is the exact written form: capture, delay, pointer, save, clipboard, in that order, in
    // lower case, with single blanks and the path in quotes.
    const std::string good = "/capture area /delay 3 /pointer /save \"C:\\My Pictures\\a.png\" /clipboard";
    CommandLineFlags flags;
    ASSERT_TRUE(reads(record(good), &flags));
    EXPECT_EQ(CommandLineCapture::Area, flags.capture);
    EXPECT_EQ(3, flags.delaySeconds);
    EXPECT_TRUE(flags.bPointer);
    EXPECT_EQ("C:\\My Pictures\\a.png", flags.savePath);
    EXPECT_TRUE(flags.bClipboard);
    // Every request the hand-over can write is taken back.
    for (const char* line : {"/capture screen /clipboard", "/capture window /delay 60 /save \"\\\\server\\share\\b.gif\""}) {
        SCOPED_TRACE(line);
        const CommandLineFlags parsed = ParseCommandLine(line);
        ASSERT_EQ("", parsed.error);
        EXPECT_TRUE(reads(record(CommandLineOfRequest(parsed)), &flags));
    }

    // Each row departs from the accepted form in one way. Several would parse well as a typed
    // command line, such as the upper-case /CAPTURE or the swapped switches, and are refused for
    // their spelling only. A relative path, or one without a drive, could name another file in a
    // process with a different current folder. The longest row is built from kMaxRequestRecord
    // itself, so it stays too long if that limit changes.
    const struct {
        const char* why;
        std::string bytes;
    } refused[] = {
        {"no NUL at the end", good},
        {"a NUL inside", std::string("/capture screen /clipboard") + '\0' + "x" + '\0'},
        {"two NULs at the end", record(good) + '\0'},
        {"empty", std::string()},
        {"only a NUL", std::string(1, '\0')},
        {"another spelling of the same request", record("/CAPTURE area /delay 3 /pointer /save \"C:\\My Pictures\\a.png\" /clipboard")},
        {"the switches in another order", record("/capture area /pointer /delay 3 /save \"C:\\My Pictures\\a.png\" /clipboard")},
        {"an unquoted path", record("/capture screen /save C:\\a.png")},
        {"a blank too many", record("/capture screen  /clipboard")},
        {"a relative path", record("/capture screen /save \"a.png\"")},
        {"a path from the drive's root of no drive", record("/capture screen /save \"\\a.png\"")},
        {"bad arguments", record("/capture screen")},
        {"no capture", record("/tray")},
        {"the usage", record("/?")},
        {"longer than any request", record("/capture screen /save \"C:\\" + std::string(kMaxRequestRecord, 'a') + ".png\"")},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.why);
        CommandLineFlags ignored;
        EXPECT_FALSE(reads(r.bytes, &ignored));
    }
    // A null pointer is refused even though the length claims ten bytes.
    EXPECT_FALSE(ReadRequestRecord(nullptr, 10, &flags));
}

}  // namespace
