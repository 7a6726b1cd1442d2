// CDib: reads BMP files into PackedDib blocks. The 14-byte file header is optional; the info
// header is read as 40 bytes. Headers that would make the reader step outside a block, or ask
// for memory far beyond what the file holds, are refused as not a valid bitmap.
#pragma once

#include "base/ExclusiveFile.h"
#include "base/wintypes.h"
#include "image/PackedDib.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Where CDib reads from: a file, or bytes in memory (tests, fuzzing). Positions are absolute.
class CDibSource {
public:
    virtual ~CDibSource() = default;
    // Bytes actually read (fewer at the end).
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual bool Seek(uint64_t offset) = 0;
    virtual uint64_t Position() const = 0;
    // Length in bytes, or -1 when unknown.
    virtual int64_t Length() const = 0;
};

class CDibFileSource : public CDibSource {
public:
    bool Open(const std::string& path) {
        m_position = 0;
        return m_file.Open(path, ExclusiveFile::Mode::Read);
    }
    void Close() { m_file.Close(); }
    size_t Read(void* buffer, size_t count) override;
    bool Seek(uint64_t offset) override;
    uint64_t Position() const override { return m_position; }
    int64_t Length() const override { return m_file.Length(); }

private:
    ExclusiveFile m_file;
    uint64_t m_position = 0;
};

class CDibMemorySource : public CDibSource {
public:
    CDibMemorySource(const void* data, size_t size)
        : m_data(static_cast<const BYTE*>(data)), m_size(size) {}
    size_t Read(void* buffer, size_t count) override;
    bool Seek(uint64_t offset) override {
        m_position = offset;
        return true;
    }
    uint64_t Position() const override { return m_position; }
    int64_t Length() const override { return static_cast<int64_t>(m_size); }

private:
    const BYTE* m_data;
    size_t m_size;
    uint64_t m_position = 0;
};

// Opens a fresh source on the same data at each call (ReadAndValidate reads twice); null when
// the data cannot be opened.
using DibSourceOpener = std::function<std::unique_ptr<CDibSource>()>;

// Largest block the reader makes (header, table and pixels): 256 MiB.
constexpr DWORD kDibMaxBlockSize = 256u * 1024u * 1024u;
// Pixel bytes a header may claim beyond what its file holds (a file cut short loads with its
// missing rows zero): up to twice the file's length plus this much.
constexpr DWORD kDibShortFileSlack = 64u * 1024u;

// Whether a 40-byte info header read from a file of fileLength bytes (-1: unknown) describes
// an image that the reader can hold soundly: biSize 40 to 0xFFFF, width and height above 0, a
// bit count of 1, 4, 8, 16, 24 or 32, biClrUsed below 65536, a colour table within the file
// (the reader's colour count and the size rules' then agree), and pixel and block sizes
// that fit in 32 bits and stay near the file's size and below kDibMaxBlockSize.
bool DibHeaderIsSound(const BITMAPINFOHEADER& info, int64_t fileLength);

class CDib {
public:
    CDib() = default;
    // Frees the header and full blocks that ReadAndValidate made; blocks returned by
    // ReadHeader and LoadPacked belong to the caller.
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // Reads the file once for its header and once in full; reports its own errors.
    BOOL ReadAndValidate(const std::string& path);
    // The same from sources; nameForMessage is shown when the first source cannot be opened.
    BOOL ReadAndValidate(const DibSourceOpener& open, const std::string& nameForMessage);

    // A new PackedDib with the whole file, or NULL; sets m_lpBI. Reports nothing.
    DibHandle LoadPacked(const std::string& path);
    DibHandle LoadPacked(CDibSource& source);

    // A block with the info header and colour table, the source left at the pixel bits; or NULL.
    DibHandle ReadHeader(CDibSource& file);

    // FALSE for NULL; else the block's 40-byte header with a zero biSizeImage and biClrUsed
    // filled in (not for 12-byte headers). The block is not changed.
    static BOOL GetInfoHeader(DibHandle h, BITMAPINFOHEADER* out);
    // Colour count: by bcBitCount for a 12-byte header, else biClrUsed's low 16 bits or by
    // biBitCount.
    static WORD ColorCount(const void* header);
    // Count x 3 for a 12-byte header, count x 4 otherwise.
    static WORD ColorTableSize(const void* header);

    DibHandle m_hDIB = nullptr;
    DibHandle m_hDIBFull = nullptr;
    BITMAPINFO* m_lpBI = nullptr;
};
