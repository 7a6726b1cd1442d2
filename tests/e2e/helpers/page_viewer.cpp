// A stand-in for the system's page viewer in the end-to-end tests: registered for .html pages,
// it writes the command line it was started with (UTF-8, so that a page's folder in any
// language is written whole) beside itself and ends.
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
    const wchar_t* line = GetCommandLineW();
    const int n = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, line, -1, &text[0], n, nullptr, nullptr);
    std::fputs(text.c_str(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}
