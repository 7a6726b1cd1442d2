#include "image/Gif.h"

#include "base/Utf8Path.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kHashSize = 9973;  // prime, so a probe sequence visits every slot
constexpr int kHashStep = 2039;
constexpr int kFree = 0xFFFF;     // free hash slot, and "no prefix"
constexpr int kMaxStrings = 4096;
constexpr int kMaxCodeBits = 12;
constexpr int kRecentSize = 8192;  // lookup cache slots (a power of two)
constexpr uint32_t kNoKey = 0xFFFFFFFFu;    // slot key of a free slot
constexpr uint32_t kRootKey = 0xFFFFFFFEu;  // slot key of a root: no search looks for it

typedef unsigned char Byte;

// The whole state of the encoder: one file at a time.
struct GifEncoderState {
    FILE* m_pFile;
    int m_nColors;  // entries of the global colour table: 0 or a power of two
    int m_nColorRes;
    int m_cxScreen;
    int m_cyScreen;
    Byte* m_pColorTable;  // m_nColors x (red, green, blue)
    int m_nLeft;
    int m_nTop;
    int m_cxImage;
    int m_cyImage;
    int m_nPixelX;  // next pixel to read, relative to the image
    int m_nPixelY;
    GifPixelReader m_pfnGetPixel;
    Byte m_abBuffer[256];  // current data sub-block
    int m_nIndex;          // byte being filled in m_abBuffer
    int m_nBitsLeft;       // free bits in that byte (8 = empty)
    // String table, alive only while an image is compressed (one allocation holds them all).
    Byte* m_abChar;       // last byte of each entry
    uint16_t* m_anPrefix;  // prefix code of each entry (kFree for the roots)
    uint16_t* m_anHash;    // open-addressing hash: entry number per slot, or kFree
    int m_nStrings;
    // Speed only; they never change which codes are written. The key (prefix << 8 | byte) of
    // the entry in each hash slot lets a probe compare one word instead of reading the entry,
    // and a direct-mapped cache of recent lookups (key << 12 | entry) answers most lookups of
    // pictures with flat areas before the probe sequence starts.
    uint32_t* m_adwSlotKey;
    uint32_t* m_adwRecent;
    void* m_pTables;
    bool m_bWriteFailed;  // a write inside the compressor failed
};

GifEncoderState s_gif;

bool WriteBytes(const void* data, size_t size) {
    return std::fwrite(data, 1, size, s_gif.m_pFile) == size;
}

bool WriteByte(int value) { return std::fputc(value & 0xFF, s_gif.m_pFile) != EOF; }

void PutWord(Byte* out, int value) {
    out[0] = static_cast<Byte>(value & 0xFF);
    out[1] = static_cast<Byte>((value >> 8) & 0xFF);
}

void CloseFile() {
    if (s_gif.m_pFile) std::fclose(s_gif.m_pFile);
    s_gif.m_pFile = nullptr;
}

void FreeColorTable() {
    std::free(s_gif.m_pColorTable);
    s_gif.m_pColorTable = nullptr;
}

bool AllocateStringTables() {
    const size_t keys = kHashSize * sizeof(uint32_t);
    const size_t recent = kRecentSize * sizeof(uint32_t);
    const size_t hash = (kHashSize + 1) * sizeof(uint16_t);
    const size_t prefix = kMaxStrings * sizeof(uint16_t);
    Byte* block = static_cast<Byte*>(std::malloc(keys + recent + hash + prefix + kMaxStrings));
    if (!block) return false;
    s_gif.m_pTables = block;
    s_gif.m_adwSlotKey = reinterpret_cast<uint32_t*>(block);
    s_gif.m_adwRecent = reinterpret_cast<uint32_t*>(block + keys);
    s_gif.m_anHash = reinterpret_cast<uint16_t*>(block + keys + recent);
    s_gif.m_anPrefix = reinterpret_cast<uint16_t*>(block + keys + recent + hash);
    s_gif.m_abChar = block + keys + recent + hash + prefix;
    return true;
}

void FreeStringTables() {
    std::free(s_gif.m_pTables);
    s_gif.m_pTables = nullptr;
    s_gif.m_adwSlotKey = nullptr;
    s_gif.m_adwRecent = nullptr;
    s_gif.m_anHash = nullptr;
    s_gif.m_anPrefix = nullptr;
    s_gif.m_abChar = nullptr;
}

// --- Bit packing: codes go least significant bit first into sub-blocks of 255 bytes. ------

void ResetBitBuffer() {
    s_gif.m_nIndex = 0;
    s_gif.m_nBitsLeft = 8;
    s_gif.m_abBuffer[0] = 0;
}

void WriteSubBlock(int length) {
    if (!WriteByte(length) || !WriteBytes(s_gif.m_abBuffer, static_cast<size_t>(length)))
        s_gif.m_bWriteFailed = true;
}

// While the compressor runs, the bits of the byte being filled wait in a small accumulator;
// the record's buffer, index and free-bit count are brought up to date when it stops. A
// sub-block goes out as soon as its 255th byte is complete, which writes the same bytes as
// holding it until more bits follow: full sub-blocks are always 255 bytes long.
struct BitWriter {
    Byte* buffer;
    int index;
    uint32_t pending;  // bits not yet in the buffer, least significant first
    int pendingBits;   // 0 to 7 between codes

    void Load() {
        buffer = s_gif.m_abBuffer;
        index = s_gif.m_nIndex;
        pendingBits = 8 - s_gif.m_nBitsLeft;
        pending = pendingBits ? buffer[index] : 0;
    }
    void Store() const {
        s_gif.m_nIndex = index;
        s_gif.m_nBitsLeft = 8 - pendingBits;
        buffer[index] = static_cast<Byte>(pending);
    }

    void Put(unsigned code, int bits) {
        pending |= (code & ((1u << bits) - 1)) << pendingBits;
        pendingBits += bits;
        while (pendingBits >= 8) {
            buffer[index++] = static_cast<Byte>(pending);
            pending >>= 8;
            pendingBits -= 8;
            if (index == 255) {
                WriteSubBlock(255);
                index = 0;
            }
        }
    }
};

void FlushBitBuffer() {
    const int length = s_gif.m_nBitsLeft != 8 ? s_gif.m_nIndex + 1 : s_gif.m_nIndex;
    if (length != 0) WriteSubBlock(length);
    ResetBitBuffer();
}

// --- String table ----------------------------------------------------------------------------

inline int HashSlot(unsigned prefix, unsigned c) { return static_cast<int>(((c << 8) ^ prefix) % kHashSize); }

inline uint32_t RecentSlot(uint32_t key) { return ((key >> 12) ^ key) & (kRecentSize - 1); }

// Empties the table and enters the roots plus two entries standing in for the clear and end
// codes, so that new entries start at clear + 2.
void ResetStringTable(int codeSize) {
    std::memset(s_gif.m_anHash, 0xFF, kHashSize * sizeof(uint16_t));
    std::memset(s_gif.m_adwSlotKey, 0xFF, kHashSize * sizeof(uint32_t));
    // An empty cache slot must not match any key that maps to it: key 0 belongs to slot 0
    // alone, and the key of an all-ones word to another slot.
    std::memset(s_gif.m_adwRecent, 0, kRecentSize * sizeof(uint32_t));
    s_gif.m_adwRecent[0] = kNoKey;
    s_gif.m_nStrings = 0;
    const int roots = (1 << codeSize) + 2;
    for (int i = 0; i < roots; ++i) {
        const unsigned c = static_cast<unsigned>(i) & 0xFF;
        int h = HashSlot(kFree, c);
        while (s_gif.m_anHash[h] != kFree) {
            h += kHashStep;
            if (h >= kHashSize) h -= kHashSize;
        }
        s_gif.m_anHash[h] = static_cast<uint16_t>(s_gif.m_nStrings);
        s_gif.m_adwSlotKey[h] = kRootKey;
        s_gif.m_abChar[s_gif.m_nStrings] = static_cast<Byte>(c);
        s_gif.m_anPrefix[s_gif.m_nStrings] = kFree;
        ++s_gif.m_nStrings;
    }
}

// --- Pixel sources ----------------------------------------------------------------------------

// The caller's reader, given picture coordinates.
struct FunctionReader {
    GifPixelReader read;
    int left = 0;
    int top = 0;
    int y = 0;
    void Origin(int imageLeft, int imageTop) {
        left = imageLeft;
        top = imageTop;
    }
    void Row(int row) { y = top + row; }
    int operator()(int x) const { return read(left + x, y); }
};

// Rows of bytes in memory, starting at the image's top-left pixel.
struct BufferReader {
    const unsigned char* pixels;
    size_t stride;
    const unsigned char* row = nullptr;
    void Origin(int, int) {}
    void Row(int y) { row = pixels + static_cast<size_t>(y) * stride; }
    int operator()(int x) const { return row[x]; }
};

// --- LZW compressor --------------------------------------------------------------------------

template <class Reader>
int CompressLzw(int codeSize, Reader reader) {
    ResetBitBuffer();
    s_gif.m_bWriteFailed = false;
    const unsigned clearCode = 1u << codeSize;
    const unsigned endCode = clearCode + 1;
    int codeBits = codeSize + 1;
    unsigned limit = (1u << codeBits) - 1;

    if (!AllocateStringTables()) return GIF_RESULT_NO_MEMORY;
    ResetStringTable(codeSize);

    BitWriter out;
    out.Load();
    out.Put(clearCode, codeBits);

    // Pixels may carry values above the code size; keep only what the code size can say, so
    // that a stray value cannot become a control code.
    const unsigned pixelMask = (1u << codeSize) - 1;
    Byte* const chars = s_gif.m_abChar;
    uint16_t* const prefixes = s_gif.m_anPrefix;
    uint16_t* const hash = s_gif.m_anHash;
    uint32_t* const slotKeys = s_gif.m_adwSlotKey;
    uint32_t* const recent = s_gif.m_adwRecent;
    const int width = s_gif.m_cxImage;
    const int height = s_gif.m_cyImage;
    int strings = s_gif.m_nStrings;
    unsigned prefix = kFree;
    int x = 0;
    int y = 0;

    // An empty picture has no pixels (without this a zero width would never end a row).
    if (width > 0 && height > 0) {
        reader.Row(0);
        prefix = static_cast<unsigned>(reader(0)) & pixelMask;
        x = 1;
    } else {
        y = height;
    }

    for (; y < height; ++y, x = 0) {
        reader.Row(y);
        for (; x < width; ++x) {
            const unsigned c = static_cast<unsigned>(reader(x)) & pixelMask;
            const uint32_t key = (prefix << 8) | c;
            const uint32_t recentSlot = RecentSlot(key);
            const uint32_t cached = recent[recentSlot];
            if ((cached >> 12) == key) {
                prefix = cached & 0xFFF;
                continue;
            }
            // One probe sequence serves both the search and the insertion: a miss ends at the
            // free slot where the new entry belongs.
            int h = HashSlot(prefix, c);
            uint32_t slotKey;
            while ((slotKey = slotKeys[h]) != key) {
                if (slotKey == kNoKey) break;
                h += kHashStep;
                if (h >= kHashSize) h -= kHashSize;
            }
            if (slotKey == key) {
                const unsigned e = hash[h];
                recent[recentSlot] = (key << 12) | e;
                prefix = e;
                continue;
            }
            out.Put(prefix, codeBits);
            unsigned added = kFree;
            if (strings < kMaxStrings) {
                hash[h] = static_cast<uint16_t>(strings);
                slotKeys[h] = key;
                chars[strings] = static_cast<Byte>(c);
                prefixes[strings] = static_cast<uint16_t>(prefix);
                recent[recentSlot] = (key << 12) | static_cast<uint32_t>(strings);
                added = static_cast<unsigned>(strings++);
            }
            if (added > limit) {
                if (++codeBits > kMaxCodeBits) {
                    // The table is full: the entry after 4095 was refused.
                    out.Put(clearCode, kMaxCodeBits);
                    ResetStringTable(codeSize);
                    strings = s_gif.m_nStrings;
                    codeBits = codeSize + 1;
                }
                limit = (1u << codeBits) - 1;
            }
            prefix = c;
        }
    }

    s_gif.m_nPixelX = 0;
    s_gif.m_nPixelY = y;
    s_gif.m_nStrings = strings;
    if (prefix != kFree) out.Put(prefix, codeBits);
    out.Put(endCode, codeBits);
    out.Store();
    FlushBitBuffer();
    FreeStringTables();
    return s_gif.m_bWriteFailed ? GIF_RESULT_WRITE_FAILED : GIF_RESULT_OK;
}

// Everything of GifWriteImage before and after the pixel data; the reader supplies the pixels.
template <class Reader>
int WriteImage(int left, int top, int width, int height, Reader reader) {
    if (width < 0) {
        width = s_gif.m_cxScreen;
        left = 0;
    }
    if (height < 0) {
        height = s_gif.m_cyScreen;
        top = 0;
    }
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    s_gif.m_nLeft = left;
    s_gif.m_nTop = top;
    s_gif.m_cxImage = width;
    s_gif.m_cyImage = height;

    if (s_gif.m_nColors != 0 &&
        !WriteBytes(s_gif.m_pColorTable, static_cast<size_t>(s_gif.m_nColors) * 3))
        return GIF_RESULT_WRITE_FAILED;

    Byte descriptor[11];
    descriptor[0] = 0x2C;
    PutWord(descriptor + 1, left);
    PutWord(descriptor + 3, top);
    PutWord(descriptor + 5, width);
    PutWord(descriptor + 7, height);
    descriptor[9] = 0;  // no local table, not interlaced
    // The format's smallest code size is 2, also when there is no colour table at all.
    int codeSize = GifBitsNeeded(s_gif.m_nColors);
    if (codeSize < 2) codeSize = 2;
    descriptor[10] = static_cast<Byte>(codeSize);
    if (!WriteBytes(descriptor, sizeof descriptor)) return GIF_RESULT_WRITE_FAILED;

    s_gif.m_nPixelX = 0;
    s_gif.m_nPixelY = 0;
    reader.Origin(left, top);
    const int result = CompressLzw(codeSize, reader);
    if (result != GIF_RESULT_OK) return result;
    if (!WriteByte(0)) return GIF_RESULT_WRITE_FAILED;  // block terminator
    return GIF_RESULT_OK;
}

}  // namespace

int GifBitsNeeded(int n) {
    if (n <= 0) return 0;
    int bits = 1;
    for (unsigned v = static_cast<unsigned>(n - 1) >> 1; v != 0; v >>= 1) ++bits;
    return bits;
}

int GifBeginFile(const char* fileName, int width, int height, int nColors, int colorRes) {
    // A file left open by an unfinished save is closed, not leaked.
    CloseFile();
    FreeColorTable();

    if (nColors < 0) nColors = 0;
    if (nColors > 256) nColors = 256;  // the format holds at most 256 colours
    if (colorRes < 1) colorRes = 1;
    if (colorRes > 8) colorRes = 8;
    s_gif.m_nColors = nColors != 0 ? 1 << GifBitsNeeded(nColors) : 0;
    s_gif.m_nColorRes = colorRes;
    s_gif.m_cxScreen = width;
    s_gif.m_cyScreen = height;

    s_gif.m_pFile = OpenUtf8File(fileName, "wb");  // a UTF-8 path
    if (!s_gif.m_pFile) return GIF_RESULT_CREATE_FAILED;

    Byte header[13];
    std::memcpy(header, "GIF87a", 6);
    PutWord(header + 6, width);
    PutWord(header + 8, height);
    int packed = ((colorRes - 1) & 7) << 4;
    if (s_gif.m_nColors != 0) packed |= 0x80 | (GifBitsNeeded(s_gif.m_nColors) - 1);
    header[10] = static_cast<Byte>(packed);
    header[11] = 0;  // background colour index
    header[12] = 0;  // pixel aspect ratio
    if (!WriteBytes(header, sizeof header)) {
        CloseFile();
        return GIF_RESULT_WRITE_FAILED;
    }

    if (s_gif.m_nColors != 0) {
        s_gif.m_pColorTable = static_cast<Byte*>(std::calloc(static_cast<size_t>(s_gif.m_nColors), 3));
        if (!s_gif.m_pColorTable) {
            CloseFile();
            return GIF_RESULT_NO_MEMORY;
        }
    }
    return GIF_RESULT_OK;
}

void GifSetPaletteEntry(int index, int red, int green, int blue) {
    if (!s_gif.m_pColorTable || index < 0 || index >= s_gif.m_nColors) return;
    const int max = (1 << s_gif.m_nColorRes) - 1;
    const int values[3] = {red, green, blue};
    Byte* entry = s_gif.m_pColorTable + index * 3;
    for (int i = 0; i < 3; ++i) {
        int v = values[i];
        if (v < 0) v = 0;
        if (v > max) v = max;
        entry[i] = static_cast<Byte>(v * 255 / max);
    }
}

int GifWriteImage(int left, int top, int width, int height, GifPixelReader getPixel) {
    if (!s_gif.m_pFile || !getPixel) return GIF_RESULT_WRITE_FAILED;
    s_gif.m_pfnGetPixel = getPixel;
    return WriteImage(left, top, width, height, FunctionReader{getPixel});
}

int GifWriteImagePixels(int left, int top, int width, int height, const unsigned char* pixels,
                        size_t stride) {
    if (!s_gif.m_pFile || !pixels) return GIF_RESULT_WRITE_FAILED;
    s_gif.m_pfnGetPixel = nullptr;
    return WriteImage(left, top, width, height, BufferReader{pixels, stride});
}

int GifEndFile() {
    if (!s_gif.m_pFile) {
        FreeColorTable();
        return GIF_RESULT_WRITE_FAILED;
    }
    bool ok = WriteByte(0x3B);
    // The last buffer is written here, not left to fclose: a C run time may close the file and
    // answer 0 although that last write failed (Wine's does, on a full disk).
    ok = std::fflush(s_gif.m_pFile) == 0 && ok;
    ok = !std::ferror(s_gif.m_pFile) && ok;
    // The file is closed and the table freed also after a failed write.
    ok = std::fclose(s_gif.m_pFile) == 0 && ok;
    s_gif.m_pFile = nullptr;
    FreeColorTable();
    return ok ? GIF_RESULT_OK : GIF_RESULT_WRITE_FAILED;
}
