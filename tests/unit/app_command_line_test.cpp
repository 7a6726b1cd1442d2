// The command line: the arguments split as the platform's run time splits them, and the
// switches of the one table read into the flags, whatever their case or leading character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.args, SplitCommandLine(c.line));
    }
}

TEST(CommandLine, TraySwitchInAnyCaseWithSlashOrDash) {
    const struct {
        const char* line;
        bool tray;
        std::vector<std::string> unknown;
    } cases[] = {
        {"", false, {}},
        {"/tray", true, {}},
        {"-tray", true, {}},
        {"/TRAY", true, {}},
        {"/Tray /tray", true, {}},
        {"\"/tray\"", true, {}},
        {"tray", false, {}},              // not a switch: ignored
        {"/tray2", false, {"tray2"}},     // a switch is matched whole
        {"/tra", false, {"tra"}},
        {"/", false, {}},
        {"/x /tray -Y", true, {"x", "Y"}},
        {"picture.bmp /tray", true, {}},  // a file name is not a switch of ours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CommandLineFlags flags = ParseCommandLine(c.line);
        EXPECT_EQ(c.tray, flags.bTray);
        EXPECT_EQ(c.unknown, flags.unknown);
    }
}

}  // namespace
