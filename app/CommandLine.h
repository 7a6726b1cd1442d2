// The program's command line: every switch's name stands once in one table (CommandLine.cpp),
// and ParseCommandLine turns the whole line into a plain struct before any window exists; the
// program then acts on the struct. Portable: no window system needed, so a table of command
// lines tests it on the host.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What "/capture" takes.
enum class CommandLineCapture { None, Screen, Window, Area };

struct CommandLineFlags {
    // "/tray": start in the tray, with no main window shown (the sign-in start).
    bool bTray = false;
    // "/?": print the usage and end.
    bool bUsage = false;
    // "/capture screen|window|area [/delay N] [/pointer] [/save PATH] [/clipboard]": one capture,
    // saved to the path (its type from its extension) and/or copied, then the program ends.
    CommandLineCapture capture = CommandLineCapture::None;
    int delaySeconds = 0;
    bool bPointer = false;
    std::string savePath;  // as given (UTF-8)
    int saveType = 0;      // image/SaveFile.h's type of the path's extension
    bool bClipboard = false;
    // Not empty: the arguments are bad, and this is the one line that says why. A switch no
    // one knows is bad, so that a mistyped request never starts the user interface.
    std::string error;
};

// The exit codes of a run from the command line.
enum CommandLineExit : int {
    kExitDone = 0,          // the capture was saved and/or copied; or the usage was printed
    kExitFailed = 1,        // the capture, the save or the copy failed, or was called off
    kExitBadArguments = 2,  // the arguments are bad: nothing was started
};

// The arguments of a command line (the program's name not included), split as the platform's
// C run time splits them: blanks separate, double quotes group, 2n backslashes before a quote
// give n and the quote acts, 2n+1 give n and a literal quote.
std::vector<std::string> SplitCommandLine(const std::string& line);

// What follows the program's name in a whole command line as the system gives it
// (GetCommandLine): the name ends at its closing quote when it starts with one, else at the first
// blank; the blanks after it go too.
std::string ArgumentsAfterProgramName(const std::string& wholeLine);

// Parses the arguments after the program's name. A switch begins with "/" or "-" and is matched
// without regard to case; anything else is not a switch of ours and is ignored.
// With "/capture", every argument must be one of its own: anything else is an error, so that a
// script never starts the user interface by a typing mistake.
CommandLineFlags ParseCommandLine(const std::string& line);

// A capture request written back as arguments that ParseCommandLine reads as the same request
// (the form handed to a running copy of the program).
std::string CommandLineOfRequest(const CommandLineFlags& flags);

// The request record that a running copy takes (the data of the hand-over's WM_COPYDATA): the
// text CommandLineOfRequest writes for a sound capture request whose save path, if any, is a
// full one (a drive's or a share's: a relative one would be taken from the running copy's
// folder, not the script's), then one NUL, and nothing else. Any other bytes are refused (false),
// so that only the form our own hand-over writes is ever acted on.
bool ReadRequestRecord(const void* data, std::size_t size, CommandLineFlags* flags);

// The largest record: the longest path the platform has, in UTF-8, and the switches around it.
const std::size_t kMaxRequestRecord = 3 * 32767 + 256;

// The text "/?" prints.
std::string CommandLineUsage();
