// Reading BMP files into PackedDib blocks.
#include "image/Dib.h"

#include "base/Messages.h"

#include <algorithm>
#include <cstring>

namespace {

const char kNotValidDib[] = "Not A Valid DIB File!";
const char kNotValidBitmap[] = "This is not a valid BITMAP file";

bool IsUncompressedBitCount(WORD bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Pixel bytes of the block LoadPacked makes: what the header claims (biSizeImage, or the
// computed size when it is 0), and never less than the rows need, so that every user of the
// block by the size rules stays inside it.
uint64_t PixelBlockBytes(const BITMAPINFOHEADER& info, DWORD rowsBytes) {
    const uint64_t claimed = info.biSizeImage ? info.biSizeImage : rowsBytes;
    return std::max<uint64_t>(claimed, rowsBytes);
}

}  // namespace

bool DibHeaderIsSound(const BITMAPINFOHEADER& info, int64_t fileLength) {
    if (info.biSize < sizeof(BITMAPINFOHEADER) || info.biSize > 0xFFFF) return false;
    if (info.biWidth <= 0 || info.biHeight <= 0) return false;
    if (!IsUncompressedBitCount(info.biBitCount)) return false;
    // A biClrUsed past 16 bits counts as no table here but as the bit count's table by the
    // size rules the rest of the program uses: the two would disagree about where the bits are.
    if (info.biClrUsed > 0xFFFF) return false;
    const uint64_t table = CDib::ColorTableSize(&info);
    DWORD rowsBytes = 0;
    if (!DibImageSizeChecked(&info, &rowsBytes)) return false;
    const uint64_t pixels = PixelBlockBytes(info, rowsBytes);
    if (info.biSize + table + pixels > kDibMaxBlockSize) return false;
    if (fileLength >= 0) {
        const uint64_t length = static_cast<uint64_t>(fileLength);
        if (sizeof(BITMAPINFOHEADER) + table > length) return false;
        if (pixels > 2 * length + kDibShortFileSlack) return false;
    }
    return true;
}

size_t CDibFileSource::Read(void* buffer, size_t count) {
    if (m_position > UINT32_MAX) return 0;  // sought past anything a BMP file can hold
    const size_t got = m_file.Read(buffer, count);
    m_position += got;
    return got;
}

bool CDibFileSource::Seek(uint64_t offset) {
    m_position = offset;
    if (offset > UINT32_MAX) return true;  // reads there give nothing, as past the end
    return m_file.Seek(static_cast<uint32_t>(offset));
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

DibHandle CDib::ReadHeader(CDibSource& file) {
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
    BITMAPINFOHEADER info;
    if (file.Read(&info, sizeof info) < sizeof info) return nullptr;
    if (!DibHeaderIsSound(info, file.Length())) return nullptr;

    const WORD colors = ColorCount(&info);
    const DWORD tableSize = colors * 4u;
    DibHandle block = DibAlloc(info.biSize + tableSize);
    if (!block) return nullptr;
    BYTE* bytes = static_cast<BYTE*>(DibLock(block));
    m_lpBI = reinterpret_cast<BITMAPINFO*>(bytes);
    std::memcpy(bytes, &info, sizeof info);
    if (colors != 0) {
        file.Read(bytes + info.biSize, tableSize);  // a short table stays zero
        if (fileHeader.bfOffBits != 0) file.Seek(start + fileHeader.bfOffBits);
    }
    DibUnlock(block);
    return block;
}

DibHandle CDib::LoadPacked(CDibSource& source) {
    DibHandle block = ReadHeader(source);
    if (!block) {
        m_lpBI = nullptr;  // no image: callers read the header through it
        return nullptr;
    }
    BITMAPINFOHEADER info;
    GetInfoHeader(block, &info);
    // ReadHeader accepted the header, so these sizes fit in 32 bits.
    DWORD rowsBytes = 0;
    DibImageSizeChecked(&info, &rowsBytes);
    const DWORD pixelBytes = static_cast<DWORD>(PixelBlockBytes(info, rowsBytes));
    const DWORD tableSize = ColorTableSize(&info);
    DibHandle grown = DibReAlloc(block, info.biSize + tableSize + pixelBytes);
    if (!grown) {
        DibFree(block);
        m_lpBI = nullptr;  // it pointed into the block just freed
        return nullptr;
    }
    BYTE* bytes = static_cast<BYTE*>(DibLock(grown));
    m_lpBI = reinterpret_cast<BITMAPINFO*>(bytes);
    // A file that ends early leaves the rest of the pixels zero.
    source.Read(bytes + (info.biSize & 0xFFFF) + tableSize, info.biSizeImage);
    DibUnlock(grown);
    return grown;
}

DibHandle CDib::LoadPacked(const std::string& path) {
    CDibFileSource file;
    if (!file.Open(path)) return nullptr;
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
        ShowMessage(MessageOwner::App, kNotValidBitmap, "", MB_OK);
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
