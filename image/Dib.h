// CDib: reads BMP files into PackedDib blocks. The 14-byte file header is optional. Every file
// it accepts becomes the program's own packed form before anything else sees it: a 40-byte
// header, bottom-up rows, BI_RGB (or BI_RLE8 / BI_RLE4, kept compressed), the colour table after
// the header. It reads Windows headers of 40 bytes and larger (V2, V3, V4, V5), OS/2 1.x (12)
// and 2.x (16 to 64) headers, top-down rows, and BI_BITFIELDS / BI_ALPHABITFIELDS masks, which
// are expanded to 24-bit (from 16) or 32-bit (from 32) pixels with the alpha dropped. A 40-byte
// bottom-up file that is uncompressed or RLE goes into the block byte for byte as it is stored
// (an image size beyond the rows plus what the file holds is cut to that, in the block's header
// too).
// Kinds it cannot show (Huffman 1-D, RLE24, embedded JPEG or PNG, CMYK, 2 and 64 bits) are
// refused as such; headers that make no sense are refused as not a valid bitmap; a sound picture
// whose block would be larger than kDibMaxBlockSize, or larger than the memory left, is refused
// as too large.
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
    // A position past the end is allowed: reads there give nothing.
    virtual bool Seek(uint64_t offset) = 0;
    virtual uint64_t Position() const = 0;
    // Length in bytes, or -1 when unknown.
    virtual int64_t Length() const = 0;
};

class CDibFileSource : public CDibSource {
public:
    bool Open(const std::string& path) {
        m_position = 0;
        m_lost = false;
        return m_file.OpenUtf8(path, ExclusiveFile::Mode::Read);
    }
    void Close() { m_file.Close(); }
    size_t Read(void* buffer, size_t count) override;
    bool Seek(uint64_t offset) override;
    uint64_t Position() const override { return m_position; }
    int64_t Length() const override { return m_file.Length(); }

private:
    ExclusiveFile m_file;
    uint64_t m_position = 0;
    bool m_lost = false;  // a seek failed: the file's position is unknown, so nothing more is read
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

// Largest block the reader makes (header, table and pixels): 1 GiB, more than the largest
// picture a 32-bit process can capture and save (the capture and the image DCs hold it three
// times besides). The block is allocated at its full size before the pixels are read, so a file
// cut short costs no more than a whole one.
constexpr DWORD kDibMaxBlockSize = 1024u * 1024u * 1024u;

// Why the last read of a CDib gave no block.
enum class DibRefusal {
    None,
    NotValid,     // not a bitmap, or a header that makes no sense: "This is not a valid BITMAP file"
    Unsupported,  // a real kind of bitmap that the program cannot show
    TooLarge,     // a sound picture beyond the reader's cap or the memory left
};

// The texts ReadAndValidate shows.
extern const char kDibNotValidText[];     // "This is not a valid BITMAP file"
extern const char kDibCannotShowText[];   // "Tessary cannot show this kind of BITMAP file"
// Every Open's text for a picture too large for the memory the program can have (BMP or PNG,
// in the reader or when its bitmaps are made).
extern const char kPictureTooLargeText[];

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

    // A new PackedDib with the whole file, or NULL; sets m_lpBI to its header (NULL on failure).
    // Reports nothing.
    DibHandle LoadPacked(const std::string& path);
    DibHandle LoadPacked(CDibSource& source);

    // A block with the (normalised) info header and colour table, the source left at the pixel
    // bits; or NULL.
    DibHandle ReadHeader(CDibSource& file);

    // FALSE for NULL; else the block's 40-byte header with a zero biSizeImage and biClrUsed
    // filled in (not for 12-byte headers). The block is not changed.
    static BOOL GetInfoHeader(DibHandle h, BITMAPINFOHEADER* out);
    // Colour count: by bcBitCount for a 12-byte header, else biClrUsed's low 16 bits or by
    // biBitCount.
    static WORD ColorCount(const void* header);
    // Count x 3 for a 12-byte header, count x 4 otherwise.
    static WORD ColorTableSize(const void* header);

    // Why the last ReadHeader or LoadPacked gave NULL (None after one that succeeded).
    DibRefusal Refusal() const { return m_refusal; }

    DibHandle m_hDIB = nullptr;
    DibHandle m_hDIBFull = nullptr;
    BITMAPINFO* m_lpBI = nullptr;

private:
    struct FileLayout;
    // ReadHeader's work; layout receives how the file's pixels are to be read.
    DibHandle ReadHeader(CDibSource& file, FileLayout* layout);

    DibRefusal m_refusal = DibRefusal::None;
};
