// Paths that the user types or picks travel through the program as UTF-8 text, whatever
// their characters; they become the platform's wide (UTF-16) strings only here, at the calls
// that open files and show them. What is single-byte by design (the hot-key file's path, the
// window names other programs look up) keeps the narrow calls.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// fopen for a UTF-8 path; null when it cannot be opened (or is not sound UTF-8).
std::FILE* OpenUtf8File(const char* path, const char* mode);

#ifdef _WIN32
// Wide text, always ended by a NUL (data() is ready for the wide calls). A vector rather than
// std::wstring: the library's wide string would add some 40 KiB to the program.
using WideText = std::vector<wchar_t>;

// The UTF-16 form of UTF-8 text. Not sound UTF-8: empty (no NUL either) when strict, else
// with U+FFFD for each bad sequence. length counts bytes; -1 reads to the terminator.
WideText WidenUtf8(const char* text, int length = -1, bool strict = false);
// The UTF-8 form of UTF-16 text, length in characters (-1: to the terminator).
std::string NarrowToUtf8(const wchar_t* text, int length = -1);
// The wide path the opening calls get: the path as given or, when it is too long for the
// platform's classic limit (MAX_PATH), its full form with the \\?\ prefix, which lifts the
// limit. Empty when the path is not sound UTF-8 or has no full form.
WideText WidePathForOpen(const std::string& path);
#endif
