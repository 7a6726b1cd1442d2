#include "base/ExclusiveFile.h"

#ifdef _WIN32
#include "base/wintypes.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

void ExclusiveFile::ModeFlags(Mode mode, uint32_t* access, uint32_t* disposition) {
    *access = GENERIC_READ;
    *disposition = OPEN_EXISTING;
    switch (mode) {
    case Mode::Read: break;
    case Mode::ReadWriteCreate: *access |= GENERIC_WRITE; *disposition = OPEN_ALWAYS; break;
    case Mode::ReadWriteExisting: *access |= GENERIC_WRITE; break;
    case Mode::WriteTruncate: *access = GENERIC_WRITE; *disposition = CREATE_ALWAYS; break;
    }
}

bool ExclusiveFile::Open(const char* path, Mode mode) {
    Close();
    uint32_t access = 0, disposition = 0;
    ModeFlags(mode, &access, &disposition);
    // Share mode 0: no other open of the file succeeds until this one is closed.
    m_handle = CreateFileA(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return IsOpen();
}

bool ExclusiveFile::IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

void ExclusiveFile::Close() {
    if (IsOpen()) {
        CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
}

bool ExclusiveFile::Seek(uint64_t offset) {
    if (!IsOpen()) return false;
    // Without the high word a distance of 2 GiB or more reads as negative and the call fails.
    LONG high = static_cast<LONG>(offset >> 32);
    SetLastError(NO_ERROR);
    const DWORD low =
        SetFilePointer(m_handle, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
    return low != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
}

size_t ExclusiveFile::Read(void* buffer, size_t count) {
    if (!IsOpen()) return 0;
    size_t total = 0;
    while (total < count) {
        DWORD got = 0;
        DWORD chunk = static_cast<DWORD>(count - total > 0x40000000u ? 0x40000000u : count - total);
        if (!ReadFile(m_handle, static_cast<char*>(buffer) + total, chunk, &got, nullptr) || got == 0)
            break;
        total += got;
    }
    return total;
}

bool ExclusiveFile::Write(const void* buffer, size_t count) {
    if (!IsOpen()) return false;
    size_t total = 0;
    while (total < count) {
        DWORD put = 0;
        DWORD chunk = static_cast<DWORD>(count - total > 0x40000000u ? 0x40000000u : count - total);
        if (!WriteFile(m_handle, static_cast<const char*>(buffer) + total, chunk, &put, nullptr) ||
            put == 0)
            return false;
        total += put;
    }
    return true;
}

int64_t ExclusiveFile::Length() const {
    if (!IsOpen()) return -1;
    DWORD high = 0;
    DWORD low = GetFileSize(m_handle, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
    return (static_cast<int64_t>(high) << 32) | low;
}

#else

bool ExclusiveFile::Open(const char* path, Mode mode) {
    Close();
    int flags = O_RDONLY;
    switch (mode) {
    case Mode::Read: break;
    case Mode::ReadWriteCreate: flags = O_RDWR | O_CREAT; break;
    case Mode::ReadWriteExisting: flags = O_RDWR; break;
    case Mode::WriteTruncate: flags = O_WRONLY | O_CREAT; break;
    }
    int fd = ::open(path, flags | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // flock locks belong to the open file description, so a second open in this same
    // process collides too, as a share-mode-0 open does on Windows.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (mode == Mode::WriteTruncate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool ExclusiveFile::IsOpen() const { return m_fd >= 0; }

void ExclusiveFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool ExclusiveFile::Seek(uint64_t offset) {
    return IsOpen() && offset <= static_cast<uint64_t>(INT64_MAX) &&
           ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

size_t ExclusiveFile::Read(void* buffer, size_t count) {
    if (!IsOpen()) return 0;
    size_t total = 0;
    while (total < count) {
        ssize_t got = ::read(m_fd, static_cast<char*>(buffer) + total, count - total);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<size_t>(got);
    }
    return total;
}

bool ExclusiveFile::Write(const void* buffer, size_t count) {
    if (!IsOpen()) return false;
    size_t total = 0;
    while (total < count) {
        ssize_t put = ::write(m_fd, static_cast<const char*>(buffer) + total, count - total);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        total += static_cast<size_t>(put);
    }
    return true;
}

int64_t ExclusiveFile::Length() const {
    struct stat st;
    if (!IsOpen() || ::fstat(m_fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

#endif
