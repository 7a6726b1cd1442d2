// The file object: a file opened for this caller alone, for the program's BMP files.
#pragma once

#include "base/ExclusiveFile.h"

#include <string>

class CFile {
public:
    enum OpenFlags { modeRead, modeCreateWrite };

    bool Open(const std::string& path, OpenFlags flags) {
        m_path = path;
        return m_file.Open(path, flags == modeRead ? ExclusiveFile::Mode::Read : ExclusiveFile::Mode::WriteTruncate);
    }
    bool IsOpen() const { return m_file.IsOpen(); }
    void Close() { m_file.Close(); }
    size_t Read(void* buffer, size_t count) { return m_file.Read(buffer, count); }
    bool Write(const void* buffer, size_t count) { return m_file.Write(buffer, count); }
    bool Seek(uint32_t offset) { return m_file.Seek(offset); }
    int64_t GetLength() const { return m_file.Length(); }
    const std::string& GetFilePath() const { return m_path; }

private:
    ExclusiveFile m_file;
    std::string m_path;
};
