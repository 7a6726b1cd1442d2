// A file opened for this caller alone: while it is open, every other open of the same file
// fails (in this process or another), as the hot-key file and BMP files need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ExclusiveFile {
public:
    enum class Mode {
        Read,               // existing file, read only
        ReadWriteCreate,    // read and write; created when missing, never truncated
        ReadWriteExisting,  // read and write; must exist, never truncated
        WriteTruncate,      // write; created or emptied
    };

    ExclusiveFile() = default;
    ~ExclusiveFile() { Close(); }
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    // A path in the system's own narrow encoding (the hot-key file's). The const char* form
    // needs no string object and no heap, so that Keytrap can open the hot-key file from a path
    // in a stack buffer at every key.
    bool Open(const char* path, Mode mode);
    bool Open(const std::string& path, Mode mode) { return Open(path.c_str(), mode); }
    // A path the user typed or picked, as UTF-8: any character (base/Utf8Path.cpp).
    bool OpenUtf8(const std::string& path, Mode mode);
#ifdef _WIN32
    // Defined beside OpenUtf8, so that Keytrap, which never opens a user's path, links none of it.
    bool OpenWide(const wchar_t* path, Mode mode);
#endif
    bool IsOpen() const;
    void Close();

    // To offset bytes from the start; a position past the end is allowed (reads there give
    // nothing).
    bool Seek(uint64_t offset);
    // Bytes actually read; fewer than asked at the end of the file.
    size_t Read(void* buffer, size_t count);
    // False unless every byte was written.
    bool Write(const void* buffer, size_t count);
    // Length in bytes, or -1 when unknown.
    int64_t Length() const;

private:
#ifdef _WIN32
    // The CreateFile access and disposition of a mode.
    static void ModeFlags(Mode mode, uint32_t* access, uint32_t* disposition);
    void* m_handle = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
#else
    int m_fd = -1;
#endif
};
