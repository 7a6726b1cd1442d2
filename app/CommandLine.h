// The program's command line: every switch's name stands once in one table (CommandLine.cpp),
// and ParseCommandLine turns the whole line into a plain struct before any window exists; the
// program then acts on the struct. Portable: no window system needed, so a table of command
// lines tests it on the host.
#pragma once

#include <string>
#include <vector>

struct CommandLineFlags {
    // "/tray": start in the tray, with no main window shown (the sign-in start).
    bool bTray = false;
    // Switches no one knows, as given (without their "/" or "-"): ignored for now.
    std::vector<std::string> unknown;
};

// The arguments of a command line (the program's name not included), split as the platform's
// C run time splits them: blanks separate, double quotes group, 2n backslashes before a quote
// give n and the quote acts, 2n+1 give n and a literal quote.
std::vector<std::string> SplitCommandLine(const std::string& line);

// Parses the arguments after the program's name (WinMain's command line). A switch begins with
// "/" or "-" and is matched without regard to case; anything else is not a switch of ours and
// is ignored.
CommandLineFlags ParseCommandLine(const std::string& line);
