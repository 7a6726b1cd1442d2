// Reading BMP files into PackedDib blocks.
#include "image/Dib.h"

#include "base/Messages.h"

#include <algorithm>
#include <cstring>
#include <vector>

const char kDibNotValidText[] = "This is not a valid BITMAP file";
const char kDibCannotShowText[] = "Tessary cannot show this kind of BITMAP file";
const char kPictureTooLargeText[] = "This picture is too large to open: there is not enough memory for it.";

namespace {

const char kNotValidDib[] = "Not A Valid DIB File!";

// Compression codes of the info headers (the platform's values; OS/2 2.x headers use 3 and 4 for
// Huffman 1-D and RLE24).
constexpr DWORD kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5,
                kBiAlphaBitfields = 6, kBiCmyk = 11, kBiCmykRle8 = 12, kBiCmykRle4 = 13;

constexpr DWORD kCoreHeaderSize = 12;    // OS/2 1.x, BITMAPCOREHEADER
constexpr DWORD kInfoHeaderSize = 40;    // BITMAPINFOHEADER
constexpr DWORD kLargestKnownHeader = 124;  // BITMAPV5HEADER; larger ones begin the same way

enum class HeaderKind { Core, Os2, Windows };

// 12: OS/2 1.x. 40, 52 (V2), 56 (V3) and every size above 64 (V4, V5, later): Windows. The
// other sizes from 16 to 64: OS/2 2.x, whose header may end after any of its fields.
bool KindOfHeaderSize(DWORD size, HeaderKind* kind) {
    if (size == kCoreHeaderSize) *kind = HeaderKind::Core;
    else if (size == 40 || size == 52 || size == 56 || (size > 64 && size <= 0xFFFF))
        *kind = HeaderKind::Windows;
    else if (size >= 16 && size <= 64) *kind = HeaderKind::Os2;
    else return false;
    return true;
}

bool IsReadableBitCount(WORD bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

DWORD Le32(const BYTE* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24;
}
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// One colour field of a bitfield pixel, scaled to 8 bits: fields narrower than 8 bits repeat
// their bits (31 of 5 bits gives 255), wider ones keep their top 8.
struct MaskField {
    DWORD mask = 0;
    int shift = 0;
    int bits = 0;  // from the lowest to the highest bit of the mask

    explicit MaskField(DWORD m) : mask(m) {
        if (!m) return;
        shift = __builtin_ctz(m);
        bits = 32 - __builtin_clz(m) - shift;
    }
    BYTE Of(DWORD pixel) const {
        if (!mask) return 0;
        const DWORD value = (pixel & mask) >> shift;
        if (bits >= 8) return static_cast<BYTE>(value >> (bits - 8));
        DWORD out = 0;
        int filled = 0;
        while (filled < 8) {
            out = (out << bits) | value;
            filled += bits;
        }
        return static_cast<BYTE>(out >> (filled - 8));
    }
};

}  // namespace

// How the pixels of a file that ReadHeader accepted are to be read into the block.
struct CDib::FileLayout {
    BITMAPINFOHEADER block{};  // the header the block gets
    // A 40-byte bottom-up file, uncompressed or RLE: its header, table and pixel bytes go into
    // the block as they are stored.
    bool asStored = false;
    bool topDown = false;
    bool expandMasks = false;  // BI_BITFIELDS / BI_ALPHABITFIELDS: pixels become BI_RGB
    WORD fileBits = 0;
    DWORD masks[3] = {};       // red, green, blue
    DWORD fileRowBytes = 0;
    DWORD pixelBytes = 0;      // pixel bytes of the block
    // Bytes read in one go to the block's pixels (stored, compressed or bottom-up rows that need
    // no change); 0: the rows are read one by one and moved or expanded.
    DWORD readBytes = 0;
};

size_t CDibFileSource::Read(void* buffer, size_t count) {
    if (m_lost) return 0;
    const size_t got = m_file.Read(buffer, count);
    m_position += got;
    return got;
}

bool CDibFileSource::Seek(uint64_t offset) {
    m_position = offset;
    m_lost = !m_file.Seek(offset);
    return !m_lost;
}

size_t CDibMemorySource::Read(void* buffer, size_t count) {
    if (m_position >= m_size) return 0;
    const size_t got = std::min<uint64_t>(count, m_size - m_position);
    std::memcpy(buffer, m_data + m_position, got);
    m_position += got;
    return got;
}

CDib::~CDib() {
    DibFree(m_hDIB);
    DibFree(m_hDIBFull);
}

WORD CDib::ColorCount(const void* header) {
    DWORD size = 0;
    std::memcpy(&size, header, sizeof size);
    WORD bits = 0;
    if (size == 12) {
        std::memcpy(&bits, static_cast<const BYTE*>(header) + 10, sizeof bits);  // bcBitCount
    } else {
        const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
        if (info->biClrUsed != 0) return static_cast<WORD>(info->biClrUsed & 0xFFFF);
        bits = info->biBitCount;
    }
    return DibFullColorCount(bits);
}

WORD CDib::ColorTableSize(const void* header) {
    DWORD size = 0;
    std::memcpy(&size, header, sizeof size);
    return static_cast<WORD>(ColorCount(header) * (size == 12 ? 3u : 4u));
}

BOOL CDib::GetInfoHeader(DibHandle h, BITMAPINFOHEADER* out) {
    if (!h || DibBlockSize(h) < sizeof(BITMAPINFOHEADER)) return FALSE;
    const void* block = DibLock(h);
    if (!block) return FALSE;
    std::memcpy(out, block, sizeof *out);
    DibUnlock(h);
    if (out->biSize != 12) {
        if (out->biSizeImage == 0) {
            // Wide arithmetic: the same value as the 32-bit rule wherever that does not overflow.
            const int64_t words =
                (static_cast<int64_t>(out->biBitCount) * out->biWidth + 31) / 32;
            out->biSizeImage = static_cast<DWORD>(words * out->biHeight * 4);
        }
        if (out->biClrUsed == 0) out->biClrUsed = ColorCount(out);
    }
    return TRUE;
}

namespace {

// Classifies an info header and works out the block's layout. raw holds the header's first
// min(size, 124) bytes; fileMasks the masks that follow a 40-byte bitfield header.
DibRefusal ParseInfoHeader(const BYTE* raw, DWORD size, HeaderKind kind, const DWORD* fileMasks,
                           BITMAPINFOHEADER* out, bool* asStored, bool* topDown, bool* expand,
                           DWORD masks[3]) {
    BITMAPINFOHEADER h = {};
    if (kind == HeaderKind::Core) {
        h.biWidth = Le16(raw + 4);
        h.biHeight = Le16(raw + 6);
        h.biPlanes = Le16(raw + 8);
        h.biBitCount = Le16(raw + 10);
    } else {
        // An OS/2 2.x header that ends inside a field leaves that field 0.
        const DWORD whole = std::min<DWORD>(size, kInfoHeaderSize);
        const DWORD kFieldEnds[] = {4, 8, 12, 14, 16, 20, 24, 28, 32, 36, 40};
        DWORD upTo = 0;
        for (DWORD end : kFieldEnds)
            if (end <= whole) upTo = end;
        std::memcpy(&h, raw, upTo);
    }
    h.biSize = size;

    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return DibRefusal::NotValid;
    *topDown = h.biHeight < 0;

    const DWORD compression = h.biCompression;
    const WORD bits = h.biBitCount;
    switch (compression) {
    case kBiRgb:
        if (bits == 2 || bits == 64) return DibRefusal::Unsupported;
        if (!IsReadableBitCount(bits)) return DibRefusal::NotValid;
        break;
    case kBiRle8:
    case kBiRle4:
        // RLE pictures are bottom-up only.
        if (bits != (compression == kBiRle8 ? 8 : 4) || *topDown) return DibRefusal::NotValid;
        break;
    case kBiBitfields:
        if (kind == HeaderKind::Os2 || bits == 1) return DibRefusal::Unsupported;  // Huffman 1-D
        if (bits != 16 && bits != 32) return DibRefusal::NotValid;
        break;
    case kBiAlphaBitfields:
        if (kind == HeaderKind::Os2) return DibRefusal::NotValid;
        if (bits != 16 && bits != 32) return DibRefusal::NotValid;
        break;
    case kBiJpeg:  // or RLE24 in an OS/2 2.x header
    case kBiPng:
        return DibRefusal::Unsupported;
    case kBiCmyk:
    case kBiCmykRle8:
    case kBiCmykRle4:
        if (kind == HeaderKind::Os2) return DibRefusal::NotValid;
        return DibRefusal::Unsupported;
    default:
        return DibRefusal::NotValid;
    }

    *expand = compression == kBiBitfields || compression == kBiAlphaBitfields;
    if (*expand) {
        if (size == kInfoHeaderSize) {
            std::copy(fileMasks, fileMasks + 3, masks);
        } else {
            for (int i = 0; i < 3; ++i) masks[i] = Le32(raw + 40 + 4 * i);
        }
    }
    *asStored = kind == HeaderKind::Windows && size == kInfoHeaderSize && !*topDown && !*expand;

    *out = h;
    if (!*asStored) {
        out->biSize = kInfoHeaderSize;
        out->biHeight = *topDown ? -h.biHeight : h.biHeight;
        if (*expand) {
            out->biBitCount = bits == 16 ? 24 : 32;
            out->biCompression = kBiRgb;
        }
    }
    // biClrUsed counts by its low 16 bits in the size rules but whole in the drawing calls.
    if (out->biClrUsed > 0xFFFF) return DibRefusal::NotValid;
    // A table of 16384 entries or more has a size that the 16-bit size rule wraps: the block would
    // keep less table than the drawing call reads.
    if (DibColorCount(out) * 4u > 0xFFFFu) return DibRefusal::NotValid;
    return DibRefusal::None;
}

}  // namespace

DibHandle CDib::ReadHeader(CDibSource& file) {
    FileLayout layout;
    return ReadHeader(file, &layout);
}

DibHandle CDib::ReadHeader(CDibSource& file, FileLayout* layout) {
    m_refusal = DibRefusal::NotValid;
    const uint64_t start = file.Position();
    BITMAPFILEHEADER fileHeader;
    if (file.Read(&fileHeader, sizeof fileHeader) < sizeof fileHeader) {
        ShowMessage(MessageOwner::App, kNotValidDib, "", MB_OK);
        return nullptr;
    }
    if (fileHeader.bfType != 0x4D42) {
        // No file header: the info header starts where the file header would have.
        fileHeader.bfOffBits = 0;
        file.Seek(start);
    }
    const uint64_t headerAt = file.Position();

    BYTE raw[kLargestKnownHeader] = {};
    if (file.Read(raw, 4) < 4) return nullptr;
    const DWORD size = Le32(raw);
    HeaderKind kind;
    if (!KindOfHeaderSize(size, &kind)) return nullptr;
    const DWORD fixed = std::min<DWORD>(size, kLargestKnownHeader);
    if (file.Read(raw + 4, fixed - 4) < fixed - 4) return nullptr;

    // A 40-byte header's bitfield masks follow it: three, or four with alpha.
    DWORD fileMasks[4] = {};
    DWORD maskBytes = 0;
    if (kind == HeaderKind::Windows && size == kInfoHeaderSize) {
        const DWORD compression = Le32(raw + 16);
        const WORD bits = Le16(raw + 14);
        if ((compression == kBiBitfields && bits != 1) || compression == kBiAlphaBitfields) {
            maskBytes = compression == kBiAlphaBitfields ? 16 : 12;
            BYTE bytes[16];
            if (file.Read(bytes, maskBytes) < maskBytes) return nullptr;
            for (DWORD i = 0; i < maskBytes / 4; ++i) fileMasks[i] = Le32(bytes + 4 * i);
        }
    }

    BITMAPINFOHEADER info;
    m_refusal = ParseInfoHeader(raw, size, kind, fileMasks, &info, &layout->asStored,
                                &layout->topDown, &layout->expandMasks, layout->masks);
    if (m_refusal != DibRefusal::None) return nullptr;
    m_refusal = DibRefusal::NotValid;

    // Sizes: the block's rows, what the file's rows take, the block's pixel bytes. Rows that
    // cannot be counted in 32 bits make no sense; rows that alone pass the cap are a real picture
    // too large for the program (a claimed image size beyond them is not: that is not valid).
    DWORD rowsBytes = 0;
    if (!DibImageSizeChecked(&info, &rowsBytes)) return nullptr;
    if (uint64_t{kInfoHeaderSize} + DibColorCount(&info) * 4u + rowsBytes > kDibMaxBlockSize) {
        m_refusal = DibRefusal::TooLarge;
        return nullptr;
    }
    layout->fileBits = kind == HeaderKind::Core ? Le16(raw + 10) : Le16(raw + 14);
    if (!DibRowBytesChecked(info.biWidth, layout->fileBits, &layout->fileRowBytes)) return nullptr;
    const bool compressed = info.biCompression == kBiRle8 || info.biCompression == kBiRle4;
    if (layout->asStored || compressed) {
        // What the header claims (biSizeImage, or the computed size when it is 0), and never
        // less than the rows need, so that every user of the block by the size rules stays
        // inside it.
        layout->readBytes = info.biSizeImage ? info.biSizeImage : rowsBytes;
        layout->pixelBytes = std::max(layout->readBytes, rowsBytes);
    } else {
        // Rows the reader places itself: the block says exactly what it holds.
        info.biSizeImage = rowsBytes;
        layout->pixelBytes = rowsBytes;
        if (!layout->topDown && !layout->expandMasks) layout->readBytes = rowsBytes;
    }
    const WORD colors = DibColorCount(&info);
    const DWORD tableSize = colors * 4u;
    if (uint64_t{kInfoHeaderSize} + tableSize + layout->pixelBytes > kDibMaxBlockSize)
        return nullptr;
    layout->block = info;

    DibHandle block = DibAlloc(kInfoHeaderSize + tableSize);
    if (!block) return nullptr;
    BYTE* bytes = static_cast<BYTE*>(DibLock(block));
    m_lpBI = reinterpret_cast<BITMAPINFO*>(bytes);
    std::memcpy(bytes, &info, sizeof info);
    if (layout->asStored) {
        if (colors != 0) {
            file.Read(bytes + kInfoHeaderSize, tableSize);  // a short table stays zero
            if (fileHeader.bfOffBits != 0) file.Seek(start + fileHeader.bfOffBits);
        }
        // (When there is no table there is no seek: the pixels are read from the byte after the
        // 40-byte header.)
    } else {
        // The table follows the header whatever its size (and a 40-byte header's masks); the
        // pixels are at bfOffBits.
        const uint64_t tableAt = headerAt + size + maskBytes;
        if (colors != 0) {
            if (file.Position() != tableAt) file.Seek(tableAt);
            if (kind == HeaderKind::Core) {
                std::vector<BYTE> triples(colors * 3u, 0);
                file.Read(triples.data(), triples.size());
                for (WORD i = 0; i < colors; ++i)
                    std::memcpy(bytes + kInfoHeaderSize + 4u * i, &triples[3u * i], 3);
            } else {
                file.Read(bytes + kInfoHeaderSize, tableSize);
            }
        }
        const DWORD entrySize = kind == HeaderKind::Core ? 3 : 4;
        const uint64_t pixelsAt = fileHeader.bfOffBits != 0 ? start + fileHeader.bfOffBits
                                                            : tableAt + uint64_t{colors} * entrySize;
        file.Seek(pixelsAt);
    }
    // A stored or compressed size is taken no further than the rows plus what the file still
    // holds: a small file claiming a quarter of a gigabyte gets about the block its picture
    // needs. The header then says what the block holds (the drawing call reads biSizeImage
    // bytes of a compressed picture).
    const int64_t length = file.Length();
    if (layout->readBytes > rowsBytes && length >= 0) {
        const uint64_t at = file.Position();
        const uint64_t held = static_cast<uint64_t>(length) > at ? static_cast<uint64_t>(length) - at : 0;
        if (uint64_t{rowsBytes} + held < layout->readBytes) {
            const DWORD kept = static_cast<DWORD>(rowsBytes + held);
            layout->readBytes = std::min(layout->readBytes, kept);
            layout->pixelBytes = kept;
            layout->block.biSizeImage = kept;
            m_lpBI->bmiHeader.biSizeImage = kept;
        }
    }
    DibUnlock(block);
    m_refusal = DibRefusal::None;
    return block;
}

DibHandle CDib::LoadPacked(CDibSource& source) {
    FileLayout layout;
    DibHandle header = ReadHeader(source, &layout);
    if (!header) {
        m_lpBI = nullptr;  // the callers take a null header for "no image"
        return nullptr;
    }
    const DWORD tableSize = DibColorTableSize(&layout.block);
    const DWORD headerBytes = kInfoHeaderSize + tableSize;
    // The whole block first (zeroed), then the pixels into it.
    DibHandle block = DibAlloc(headerBytes + layout.pixelBytes);
    if (!block) {
        DibFree(header);
        m_lpBI = nullptr;
        m_refusal = DibRefusal::TooLarge;  // the memory left cannot hold it
        return nullptr;
    }
    BYTE* bytes = static_cast<BYTE*>(DibLock(block));
    std::memcpy(bytes, DibLock(header), headerBytes);
    DibFree(header);
    m_lpBI = reinterpret_cast<BITMAPINFO*>(bytes);
    BYTE* bits = bytes + headerBytes;

    if (layout.readBytes != 0) {
        // Stored or compressed pixels in one go; a file that ends early leaves the rest zero.
        source.Read(bits, layout.readBytes);
    } else {
        const LONG height = layout.block.biHeight;
        const LONG width = layout.block.biWidth;
        const DWORD outRow = DibRowBytes(width, layout.block.biBitCount);
        const MaskField red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);
        const bool wide = layout.fileBits == 32;
        std::vector<BYTE> row(layout.fileRowBytes);
        for (LONG i = 0; i < height; ++i) {
            std::fill(row.begin(), row.end(), 0);
            const size_t got = source.Read(row.data(), row.size());
            if (got == 0) break;  // the rest of the picture stays zero
            BYTE* out = bits + static_cast<size_t>(layout.topDown ? height - 1 - i : i) * outRow;
            if (!layout.expandMasks) {
                std::memcpy(out, row.data(), row.size());
            } else {
                for (LONG x = 0; x < width; ++x) {
                    const BYTE* in = row.data() + static_cast<size_t>(x) * (wide ? 4 : 2);
                    const DWORD pixel = wide ? Le32(in) : Le16(in);
                    out[0] = blue.Of(pixel);
                    out[1] = green.Of(pixel);
                    out[2] = red.Of(pixel);
                    if (wide) out[3] = 0;
                    out += wide ? 4 : 3;
                }
            }
            if (got < row.size()) break;
        }
    }
    DibUnlock(block);
    return block;
}

DibHandle CDib::LoadPacked(const std::string& path) {
    CDibFileSource file;
    if (!file.Open(path)) {
        m_lpBI = nullptr;
        return nullptr;
    }
    return LoadPacked(file);
}

BOOL CDib::ReadAndValidate(const DibSourceOpener& open, const std::string& nameForMessage) {
    DibFree(m_hDIB);
    DibFree(m_hDIBFull);
    m_hDIB = m_hDIBFull = nullptr;

    std::unique_ptr<CDibSource> source = open();
    if (!source) {
        ShowMessage(MessageOwner::App, nameForMessage.c_str(), "", MB_OK);
        return FALSE;
    }
    m_hDIB = ReadHeader(*source);
    source.reset();
    if (!m_hDIB) {
        ShowMessage(MessageOwner::App,
                    m_refusal == DibRefusal::Unsupported ? kDibCannotShowText
                    : m_refusal == DibRefusal::TooLarge  ? kPictureTooLargeText
                                                         : kDibNotValidText,
                    "", MB_OK);
        return FALSE;
    }
    BITMAPINFOHEADER info;
    GetInfoHeader(m_hDIB, &info);
    m_lpBI = static_cast<BITMAPINFO*>(DibLock(m_hDIB));
    DibUnlock(m_hDIB);

    source = open();
    m_hDIBFull = source ? LoadPacked(*source) : nullptr;
    if (info.biCompression != 0 && !m_hDIBFull) return FALSE;
    return TRUE;
}

BOOL CDib::ReadAndValidate(const std::string& path) {
    return ReadAndValidate(
        [&path]() -> std::unique_ptr<CDibSource> {
            auto file = std::make_unique<CDibFileSource>();
            if (!file->Open(path)) return nullptr;
            return file;
        },
        path);
}
