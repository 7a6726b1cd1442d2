// A stand-in for the system's page viewer in the end-to-end tests: registered for .html pages,
// it writes the command line it was started with beside itself and ends.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string out(path);
    out = out.substr(0, out.find_last_of('\\') + 1) + "page_viewer_opened.txt";
    FILE* file = std::fopen(out.c_str(), "wb");
    if (!file) return 1;
    std::fputs(GetCommandLineA(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}
