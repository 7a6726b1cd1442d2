/*
 * Turns argument text into a CommandLineFlags and a capture request back into text, touching no
 * window. ParseCommandLine splits the line, then looks first for a usage switch, then for
 * /capture, then for the plain switches; the first of these found decides how the rest is read.
 * CommandLineOfRequest writes a request in one fixed spelling, and ReadRequestRecord depends on
 * it: it parses the received bytes, writes the result again and compares. Parser and writer must
 * therefore change together.
 */
#include "app/CommandLine.h"

#include "image/SaveFormats.h"

#include <cstddef>
#include <string>

namespace {

// Every switch the program knows: its name and the flag it sets.
struct SwitchEntry {
    const char* name;
    // A pointer to member, so that the table can name a field without an instance;
    // ParseCommandLine applies it to its own flags.
    bool CommandLineFlags::*flag;
};

const SwitchEntry kSwitches[] = {
    {"tray", &CommandLineFlags::bTray},
};

// Folds only A to Z, whatever the locale. Both strings must end together, so neither "tra" nor
// "trays" matches "tray".
bool SameIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    // One turn reads one argument. Blanks at the end of the line reach the break and add nothing,
    // while a bare pair of quotes still adds an empty argument.
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        // Blanks end the argument only outside quotes, so a quote that is never closed takes in
        // the rest of the line.
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == '\\') ++slashes, ++i;
                // Three backslashes and a quote give one backslash and a literal quote. Two give
                // one backslash and leave the quote for the next turn, where it opens or closes a
                // group.
                if (i < n && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
            } else if (line[i] == '"') {
                // Inside quotes, a doubled quote is one literal quote.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    // The quote ends no argument by itself: a"b c"d becomes the single argument ab
                    // cd.
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += line[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

// The extension list comes from SaveExtensionsText, as in the /save error, but the switches and
// the 0 to 60 range are typed out here and must follow ParseCaptureRequest.
std::string CommandLineUsage() {
    return std::string(
               "Usage: Tessary.exe [/tray]\n"
               "       Tessary.exe /capture screen|window|area [/delay N] [/pointer] [/save PATH] [/clipboard]\n"
               "  /capture   takes one capture: the whole screen, the window in front, or an area chosen\n"
               "             with two clicks; then saves it and/or copies it, and ends\n"
               "  /delay N   waits N seconds (0 to 60) first\n"
               "  /pointer   draws the mouse pointer into the picture\n"
               "  /save PATH writes the picture; the type comes from the extension: ") +
           SaveExtensionsText(", ") +
           "\n"
           "  /clipboard copies the picture to the clipboard\n"
           "Esc calls the capture off. When Tessary is running already, that copy takes the capture.\n"
           "Exit code 0 when done, 1 when the capture, the save or the copy failed or was called off,\n"
           "2 for bad arguments. Tessary is a windows program: from cmd, start /wait Tessary.exe ...;\n"
           "from PowerShell, Start-Process -Wait.\n";
}

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsSwitch(const std::string& arg) { return arg.size() >= 2 && (arg[0] == '/' || arg[0] == '-'); }

std::string UnknownArgumentText(const std::string& arg) {
    return "unknown argument \"" + arg + "\" (Tessary.exe /? shows the usage)";
}

// The save type of a path by its extension (SaveFormats.h); 0 for any other.
int TypeOfPath(const std::string& path) {
    const SaveFormat* format = SaveFormatOfPath(path);
    return format ? format->type : 0;
}

// The capture request's arguments, all of them; the first bad one sets the error.
void ParseCaptureRequest(const std::vector<std::string>& args, CommandLineFlags* flags) {
    // Keeps the first error only; the loop goes on, and later complaints do not replace it.
    auto fail = [&](const std::string& why) {
        if (flags->error.empty()) flags->error = why;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An argument that is no switch gets an empty name, matches no branch and ends as an
        // unknown argument.
        const std::string name = IsSwitch(arg) ? Lower(arg.substr(1)) : std::string();
        const bool hasValue = i + 1 < args.size();
        if (name == "capture") {
            // Takes the next argument whatever it is: in "/capture /delay 5" the kind is "/delay",
            // and the error quotes it.
            const std::string kind = hasValue ? Lower(args[++i]) : std::string();
            if (flags->capture != CommandLineCapture::None) fail("/capture is given twice");
            else if (kind == "screen") flags->capture = CommandLineCapture::Screen;
            else if (kind == "window") flags->capture = CommandLineCapture::Window;
            else if (kind == "area") flags->capture = CommandLineCapture::Area;
            else fail("/capture needs screen, window or area" + (kind.empty() ? std::string() : ", not \"" + kind + "\""));
        } else if (name == "delay") {
            const std::string value = hasValue ? args[++i] : std::string();
            int n = 0;
            bool digits = !value.empty() && value.size() <= 2;
            for (char c : value) {
                if (c < '0' || c > '9') digits = false;
                else n = n * 10 + (c - '0');
            }
            if (!digits || n > 60) fail("/delay needs a number of seconds from 0 to 60" + (value.empty() ? std::string() : ", not \"" + value + "\""));
            else flags->delaySeconds = n;
        } else if (name == "pointer") {
            flags->bPointer = true;
        } else if (name == "clipboard") {
            flags->bClipboard = true;
        } else if (name == "save") {
            // A value that looks like a switch is left in place: "/save /clipboard" reports the
            // missing name, and the next turn still reads /clipboard.
            if (!hasValue || IsSwitch(args[i + 1])) {
                fail("/save needs a file name");
                continue;
            }
            flags->savePath = args[++i];
            flags->saveType = TypeOfPath(flags->savePath);
            if (!flags->saveType) fail("/save needs a name ending in " + SaveExtensionsText(" or ") + ": \"" + flags->savePath + "\"");
        } else {
            fail(UnknownArgumentText(arg));
        }
    }
    // Checked after the loop because the switches may come in any order. For a bad kind, the more
    // exact error set above stays.
    if (flags->capture == CommandLineCapture::None) fail("/capture needs screen, window or area");
    if (flags->savePath.empty() && !flags->bClipboard) fail("/capture needs /save PATH or /clipboard");
}

}  // namespace

CommandLineFlags ParseCommandLine(const std::string& line) {
    CommandLineFlags flags;
    const std::vector<std::string> args = SplitCommandLine(line);
    // The usage switch wins wherever it stands, even after /save, and returns before any error can
    // be set.
    for (const std::string& arg : args) {
        if (arg == "/?" || arg == "-?") {
            flags.bUsage = true;
            return flags;
        }
    }
    // The whole list is passed on, so "/delay 5 /capture screen" works too. kSwitches is not
    // consulted on this path, which makes /tray beside /capture an error.
    for (const std::string& arg : args) {
        if (IsSwitch(arg) && Lower(arg.substr(1)) == "capture") {
            ParseCaptureRequest(args, &flags);
            return flags;
        }
    }
    // Without /capture, the capture's own switches are unknown here: "/delay 5" alone sets the
    // error, and the 5 is skipped.
    for (const std::string& arg : args) {
        if (!IsSwitch(arg)) continue;
        const std::string name = arg.substr(1);
        bool known = false;
        for (const SwitchEntry& entry : kSwitches) {
            if (SameIgnoringCase(name, entry.name)) {
                flags.*entry.flag = true;
                known = true;
                break;
            }
        }
        // Flags of known switches are set even when another switch is bad, so error has to be
        // looked at before them.
        if (!known && flags.error.empty()) flags.error = UnknownArgumentText(arg);
    }
    return flags;
}

std::string ArgumentsAfterProgramName(const std::string& wholeLine) {
    std::size_t i = 0;
    const std::size_t n = wholeLine.size();
    if (n > 0 && wholeLine[0] == '"') {
        // Backslashes do not escape here; the next quote ends the name. Without a closing quote
        // the whole line counts as the name and the result is empty.
        const std::size_t close = wholeLine.find('"', 1);
        i = close == std::string::npos ? n : close + 1;
    } else {
        while (i < n && wholeLine[i] != ' ' && wholeLine[i] != '\t') ++i;
    }
    while (i < n && (wholeLine[i] == ' ' || wholeLine[i] == '\t')) ++i;
    return wholeLine.substr(i);
}

std::string CommandLineOfRequest(const CommandLineFlags& flags) {
    std::string line = "/capture ";
    switch (flags.capture) {
    case CommandLineCapture::Window: line += "window"; break;
    case CommandLineCapture::Area: line += "area"; break;
    default: line += "screen"; break;
    }
    // A zero delay is left out, as are the other defaults. A window capture with delay 5 and the
    // clipboard gives "/capture window /delay 5 /clipboard".
    if (flags.delaySeconds > 0) line += " /delay " + std::to_string(flags.delaySeconds);
    if (flags.bPointer) line += " /pointer";
    if (!flags.savePath.empty()) {
        // A path holds no quote; backslashes before the closing quote are doubled, so that
        // they stay backslashes.
        std::string quoted = flags.savePath;
        std::size_t trailing = 0;
        while (trailing < quoted.size() && quoted[quoted.size() - 1 - trailing] == '\\') ++trailing;
        quoted.append(trailing, '\\');
        line += " /save \"" + quoted + "\"";
    }
    if (flags.bClipboard) line += " /clipboard";
    return line;
}

// The size includes the closing NUL. On false, flags may already hold the refused request and must
// not be used. "/delay 05" parses as 5 but is refused, because it would be written back as "/delay
// 5".
bool ReadRequestRecord(const void* data, std::size_t size, CommandLineFlags* flags) {
    if (!data || size < 2 || size > kMaxRequestRecord) return false;
    const char* bytes = static_cast<const char*>(data);
    const std::string text(bytes, size - 1);
    if (bytes[size - 1] != '\0' || text.find('\0') != std::string::npos) return false;
    *flags = ParseCommandLine(text);
    // A line such as "/tray" parses without error, so the missing capture has to be refused
    // separately.
    if (!flags->error.empty() || flags->capture == CommandLineCapture::None || flags->bUsage) return false;
    if (!flags->savePath.empty()) {
        const std::string& p = flags->savePath;
        // The separator after the colon is required: C:x.png depends on the drive's current folder
        // and is refused.
        const bool drive = p.size() > 2 && p[1] == ':' && (p[2] == '\\' || p[2] == '/');
        const bool share = p.size() > 2 && p[0] == '\\' && p[1] == '\\';
        if (!drive && !share) return false;
    }
    // The hand-over writes each request one way: any other spelling of it is not ours.
    return CommandLineOfRequest(*flags) == text;
}
