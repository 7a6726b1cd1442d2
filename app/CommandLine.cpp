#include "app/CommandLine.h"

#include <cstddef>

namespace {

// Every switch the program knows: its name and the flag it sets.
struct SwitchEntry {
    const char* name;
    bool CommandLineFlags::*flag;
};

const SwitchEntry kSwitches[] = {
    {"tray", &CommandLineFlags::bTray},
};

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
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == '\\') ++slashes, ++i;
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

CommandLineFlags ParseCommandLine(const std::string& line) {
    CommandLineFlags flags;
    for (const std::string& arg : SplitCommandLine(line)) {
        if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) continue;
        const std::string name = arg.substr(1);
        bool known = false;
        for (const SwitchEntry& entry : kSwitches) {
            if (SameIgnoringCase(name, entry.name)) {
                flags.*entry.flag = true;
                known = true;
                break;
            }
        }
        if (!known) flags.unknown.push_back(name);
    }
    return flags;
}
