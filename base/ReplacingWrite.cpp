#include "base/ReplacingWrite.h"

#include <utility>

#ifdef _WIN32
#include "base/Utf8Path.h"
#include "base/wintypes.h"
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Tried in turn when a leftover of an earlier run holds a name.
const unsigned kTempNames = 64;

unsigned ProcessNumber() {
#ifdef _WIN32
    return static_cast<unsigned>(GetCurrentProcessId());
#else
    return static_cast<unsigned>(getpid());
#endif
}

// "<target>.<process>-<n>.tmp": in the target's folder, so that the last step is a rename on
// the same disk, and named after it, so that a leftover of a crash says what it was. shortName:
// "Tessary.<process>-<n>.tmp" in that folder instead, for a target whose name is already about
// as long as a folder takes (255 characters): the longer name would be refused.
std::string TempName(const std::string& target, unsigned n, bool shortName) {
    std::string base = target;
    if (shortName) {
#ifdef _WIN32
        const std::size_t slash = target.find_last_of("\\/");
#else
        const std::size_t slash = target.find_last_of('/');
#endif
        base = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "Tessary";
    }
    return base + "." + std::to_string(ProcessNumber()) + "-" + std::to_string(n) + ".tmp";
}

// What making a new file of a name gave: the file, a name taken by another file, or a refusal.
enum class Made { Yes, Taken, Refused };

#ifdef _WIN32
Made MakeNewFile(const std::string& path) {
    const WideText wide = WidePathForOpen(path);
    if (wide.empty()) return Made::Refused;
    HANDLE file = CreateFileW(wide.data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Made::Taken : Made::Refused;
    }
    CloseHandle(file);
    return Made::Yes;
}

bool RemoveFile(const std::string& path) {
    // Wide, as the file was made: a narrow remove misses a name outside the code page.
    const WideText wide = WidePathForOpen(path);
    return !wide.empty() && DeleteFileW(wide.data());
}

// The path names something that is there and is no file on a disk (NUL, a port, a pipe).
bool IsDevice(const std::string& path) {
    const WideText wide = WidePathForOpen(path);
    if (wide.empty()) return false;
    HANDLE handle = CreateFileW(wide.data(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    return type != FILE_TYPE_DISK && type != FILE_TYPE_UNKNOWN;
}

// A file marked read-only. Windows' rename refuses to replace it, but Wine's replaces it (a
// rename on the Unix side needs no right to the old file), and the mark is lost with it.
bool IsReadOnlyFile(const std::string& path) {
    const WideText wide = WidePathForOpen(path);
    const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.data());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MoveOver(const std::string& from, const std::string& to) {
    const WideText source = WidePathForOpen(from), target = WidePathForOpen(to);
    return !source.empty() && !target.empty() && MoveFileExW(source.data(), target.data(), MOVEFILE_REPLACE_EXISTING);
}
#else
Made MakeNewFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? Made::Taken : Made::Refused;
    ::close(fd);
    return Made::Yes;
}

bool IsDevice(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool MoveOver(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
#endif

}  // namespace

ReplacingWrite::ReplacingWrite(std::string target) : m_target(std::move(target)) {}

ReplacingWrite::~ReplacingWrite() { Abandon(); }

bool ReplacingWrite::Begin() {
    Abandon();
    if (m_target.empty()) return false;
    m_direct = IsDevice(m_target);
#ifdef _WIN32
    // Here a device is a name such as NUL or COM1 (NUL.png too, under Wine and older systems),
    // never a picture file: the picture would go nowhere and count as saved. Refused as a
    // folder that takes no file is; so is a read-only target, on every system alike.
    if (m_direct || IsReadOnlyFile(m_target)) {
        m_direct = false;
        return false;
    }
#endif
    if (m_direct) {
        m_temp = m_target;
        return true;
    }
    // The name after the target first; when the folder refuses it (a name too long, or a folder
    // that takes no file at all), the short one.
    for (bool shortName : {false, true}) {
        for (unsigned n = 1; n <= kTempNames; ++n) {
            const std::string name = TempName(m_target, n, shortName);
            const Made made = MakeNewFile(name);
            if (made == Made::Yes) {
                m_temp = name;
                return true;
            }
            if (made == Made::Refused) break;
        }
    }
    return false;
}

bool ReplacingWrite::Commit() {
    if (m_temp.empty()) return false;
    if (m_direct) {
        m_temp.clear();
        return true;
    }
    if (!MoveOver(m_temp, m_target)) {
        Abandon();
        return false;
    }
    m_temp.clear();
    return true;
}

void ReplacingWrite::Abandon() {
    if (m_temp.empty()) return;
    if (!m_direct) RemoveFile(m_temp);
    m_temp.clear();
}
