/*
 * Opens files whose paths are UTF-8 text. On Windows a path is widened strictly, changed to its
 * full prefixed form when it is too long, and handed to _wfopen or CreateFileW. An empty WideText
 * carries a failure of either step to the openers, which then open nothing. Elsewhere the bytes go
 * to the narrow calls unchanged.
 */
#include "base/Utf8Path.h"

#include "base/ExclusiveFile.h"

#ifdef _WIN32
#include "base/wintypes.h"

#include <cstring>
#include <cwchar>

// Null or zero-length text gives a lone NUL even when strict, so an empty result means a failed
// conversion and not an empty string.
WideText WidenUtf8(const char* text, int length, bool strict) {
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    WideText wide;
    if (!text) return WideText(1, L'\0');
    if (length < 0) length = static_cast<int>(std::strlen(text));
    if (length == 0) return WideText(1, L'\0');
    int n = MultiByteToWideChar(CP_UTF8, flags, text, length, nullptr, 0);
    if (n <= 0) return strict ? WideText() : WideText(1, L'\0');
    // With an explicit length the API neither writes nor counts a terminator: "abc" gives n = 3,
    // and the fourth element supplies the NUL.
    wide.assign(static_cast<size_t>(n) + 1, L'\0');
    n = MultiByteToWideChar(CP_UTF8, flags, text, length, wide.data(), n);
    if (n <= 0) return strict ? WideText() : WideText(1, L'\0');
    return wide;
}

std::string NarrowToUtf8(const wchar_t* text, int length) {
    if (!text) return std::string();
    if (length < 0) length = static_cast<int>(std::wcslen(text));
    if (length == 0) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string narrow(static_cast<size_t>(n), '\0');
    n = WideCharToMultiByte(CP_UTF8, 0, text, length, &narrow[0], n, nullptr, nullptr);
    return n > 0 ? narrow : std::string();
}

namespace {
WideText Joined(const wchar_t* prefix, const wchar_t* rest) {
    WideText joined(prefix, prefix + std::wcslen(prefix));
    joined.insert(joined.end(), rest, rest + std::wcslen(rest) + 1);
    return joined;
}
}  // namespace

WideText WidePathForOpen(const std::string& path) {
    // size() counts the NUL, so the test below returns both a failed conversion (0) and an empty
    // path (1) as they are. With MAX_PATH at 260, 247 characters still pass unchanged and 248 go
    // on.
    WideText wide = WidenUtf8(path.c_str(), static_cast<int>(path.size()), true);
    // 12 below MAX_PATH: CreateFile refuses a folder part beyond that (room for an 8.3 name).
    if (wide.size() <= 1 || wide.size() - 1 < MAX_PATH - 12) return wide;
    if (std::wcsncmp(wide.data(), L"\\\\?\\", 4) == 0) return wide;
    // The prefixed form is taken as it stands (no relative parts, no forward slashes): the full
    // path first.
    DWORD n = GetFullPathNameW(wide.data(), 0, nullptr, nullptr);
    if (n == 0) return WideText();
    WideText full(n, L'\0');
    n = GetFullPathNameW(wide.data(), n, full.data(), nullptr);
    // On success the count leaves out the NUL and is below the buffer size; a count that is not
    // means the path outgrew the buffer between the two calls.
    if (n == 0 || n >= full.size()) return WideText();
    // A network path trades its two leading backslashes for the UNC prefix: \\server\share\a
    // becomes \\?\UNC\server\share\a.
    if (std::wcsncmp(full.data(), L"\\\\", 2) == 0) return Joined(L"\\\\?\\UNC\\", full.data() + 2);
    return Joined(L"\\\\?\\", full.data());
}

std::FILE* OpenUtf8File(const char* path, const char* mode) {
    if (!path) return nullptr;
    const WideText wide = WidePathForOpen(path);
    const WideText wideMode = WidenUtf8(mode);
    return wide.empty() ? nullptr : _wfopen(wide.data(), wideMode.data());
}

bool ExclusiveFile::OpenUtf8(const std::string& path, Mode mode) {
    const WideText wide = WidePathForOpen(path);
    // Closes here because OpenWide, which otherwise does it, is not reached: a failed open leaves
    // no earlier file open.
    if (wide.empty()) {
        Close();
        return false;
    }
    return OpenWide(wide.data(), mode);
}

bool ExclusiveFile::OpenWide(const wchar_t* path, Mode mode) {
    Close();
    uint32_t access = 0, disposition = 0;
    ModeFlags(mode, &access, &disposition);
    // Share mode 0, as every open of this object.
    m_handle = CreateFileW(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return IsOpen();
}

#else

std::FILE* OpenUtf8File(const char* path, const char* mode) { return path ? std::fopen(path, mode) : nullptr; }

bool ExclusiveFile::OpenUtf8(const std::string& path, Mode mode) { return Open(path.c_str(), mode); }

#endif
