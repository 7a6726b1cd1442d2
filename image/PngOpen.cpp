#include "image/PngOpen.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "base/ExclusiveFile.h"
#include "base/Messages.h"
#include "image/BmpOpen.h"
#include "image/Dib.h"

const char kPngInvalidText[] = "This is not a valid PNG file";

namespace {

// Reasons that say the picture is sound but beyond what the program can hold.
const char kTooLargeReason[] = "the picture is too large";
const char kNoMemoryReason[] = "not enough memory";

const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Everything the decoder touches lives here, outside the frame that calls setjmp.
struct PngReadJob {
    png_structp png;
    png_infop info;
    jmp_buf jump;
    const BYTE* data;
    size_t size;
    size_t position;
    DWORD maxBlock;
    char reason[200];
    DibHandle block;        // the packed image being filled; freed on a fault
    png_bytep* rows;        // malloc'ed: the block's rows, top row first
    png_uint_32 height;
    bool readingRows;       // png_read_image has begun
    bool lastRowDone;       // every row is in the block: the decoder was stopped there
    size_t liveBytes;       // the library's memory now (zlib's included)
    PngReadCosts costs;
};

// The library's memory goes through these, so that what it takes is known (and bounded by the
// checks before it, not by what chunks claim).
struct AllocationHead {
    size_t size;
    alignas(std::max_align_t) unsigned char start[1];
};
constexpr size_t kHeadBytes = offsetof(AllocationHead, start);

png_voidp OnPngMalloc(png_structp png, png_alloc_size_t size) {
    PngReadJob* job = static_cast<PngReadJob*>(png_get_mem_ptr(png));
    if (size > SIZE_MAX - kHeadBytes) return nullptr;
    auto* head = static_cast<AllocationHead*>(std::malloc(kHeadBytes + size));
    if (!head) return nullptr;
    head->size = size;
    job->liveBytes += size;
    job->costs.largestAllocation = std::max(job->costs.largestAllocation, size);
    job->costs.peakAllocated = std::max(job->costs.peakAllocated, job->liveBytes);
    return head->start;
}

void OnPngFree(png_structp png, png_voidp pointer) {
    if (!pointer) return;
    PngReadJob* job = static_cast<PngReadJob*>(png_get_mem_ptr(png));
    auto* head = reinterpret_cast<AllocationHead*>(static_cast<unsigned char*>(pointer) - kHeadBytes);
    job->liveBytes -= head->size;
    std::free(head);
}

void OnPngError(png_structp png, png_const_charp message) {
    PngReadJob* job = static_cast<PngReadJob*>(png_get_error_ptr(png));
    std::strncpy(job->reason, message ? message : "", sizeof job->reason - 1);
    std::longjmp(job->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, size_t count) {
    PngReadJob* job = static_cast<PngReadJob*>(png_get_io_ptr(png));
    // Once the last row is decoded the library goes on to inflate whatever the stream still
    // holds and to read the chunks after it; none of that changes the picture, and a stream
    // can run on for a gigabyte. (The pass is 7 after the last pass of an interlaced picture.)
    if (job->readingRows && (png_get_current_pass_number(png) >= 7 ||
                             (!png_get_interlace_type(png, job->info) &&
                              png_get_current_row_number(png) >= job->height))) {
        job->lastRowDone = true;
        png_error(png, "the last row is read");
    }
    if (count > job->size - job->position) png_error(png, "the file ends early");
    std::memcpy(out, job->data + job->position, count);
    job->position += count;
    job->costs.bytesRead = job->position;
}

// The chunk list as the file lays it out, walked before the library sees the file: the library
// allocates (and clears) what a chunk claims before it reads the chunk, so a short file could
// cost gigabytes; and it is no longer asked to read the chunks after the picture. So the walk
// checks the checksums too: the library stops after the last row and never sees those of the
// last image-data chunk and of the end chunk.
enum class ChunkList {
    Whole,       // every chunk ends inside the file, up to the end chunk
    RunsPast,    // a chunk claims more bytes than the file still holds
    NoEnd,       // the file ends after a whole chunk, before the end chunk
    OutOfRange,  // a length above the format's range (the library names it)
    BadCrc,      // a critical chunk's checksum does not match (its type in damagedType)
};

DWORD Be32(const BYTE* p) { return static_cast<DWORD>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The chunks whose damage spoils the picture. A damaged optional chunk is left to the library,
// which drops it.
bool IsCriticalChunk(const BYTE* type) {
    for (const char* name : {"IHDR", "PLTE", "IDAT", "IEND"})
        if (std::memcmp(type, name, 4) == 0) return true;
    return false;
}

ChunkList WalkChunks(const BYTE* data, size_t size, char damagedType[5]) {
    size_t at = sizeof kSignature;
    while (size - at >= 8) {
        const DWORD length = Be32(data + at);
        if (length > 0x7FFFFFFFu) return ChunkList::OutOfRange;
        if (length > size - at - 8 || size - at - 8 - length < 4) return ChunkList::RunsPast;  // data, checksum
        const BYTE* type = data + at + 4;
#ifndef TESSARY_PNG_FUZZING  // as the library's own checks are off there
        if (IsCriticalChunk(type)) {
            // The checksum covers the type and the data.
            const DWORD sum = static_cast<DWORD>(crc32(0, type, static_cast<uInt>(4 + length)));
            if (sum != Be32(type + 4 + length)) {
                std::memcpy(damagedType, type, 4);
                damagedType[4] = '\0';
                return ChunkList::BadCrc;
            }
        }
#endif
        if (std::memcmp(type, "IEND", 4) == 0) return ChunkList::Whole;
        at += 12 + static_cast<size_t>(length);
    }
    return at == size ? ChunkList::NoEnd : ChunkList::RunsPast;
}

// Colour on white for an alpha of 0 (clear) to 255 (opaque), rounded.
BYTE OnWhite(BYTE value, BYTE alpha) {
    return static_cast<BYTE>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Makes and fills job->block. No C++ object with a destructor may live in this frame: the
// library's errors leave it by longjmp.
bool RunDecoder(PngReadJob* job) {
    job->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, job, OnPngError, OnPngWarning, job,
                                        OnPngMalloc, OnPngFree);
    if (!job->png) return false;
    job->info = png_create_info_struct(job->png);
    if (!job->info) {
        png_destroy_read_struct(&job->png, nullptr, nullptr);
        return false;
    }
    if (setjmp(job->jump)) {
        png_destroy_read_struct(&job->png, &job->info, nullptr);
        std::free(job->rows);
        job->rows = nullptr;
        if (job->lastRowDone) {
            DibUnlock(job->block);
            return true;
        }
        DibFree(job->block);
        job->block = nullptr;
        return false;
    }
    png_set_read_fn(job->png, job, OnPngRead);
#ifdef TESSARY_PNG_FUZZING
    // The fuzz target's build only: checksums would stop nearly every mutated input at its
    // first chunk, before any of our handling is reached.
    png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
    // Ancillary chunks are not kept; no single chunk may ask for more than 8 MiB. The known
    // chunks that the picture's colours never depend on are skipped unread: the library reads
    // some of them (sPLT, the texts) whole into a buffer of the length the file claims, whatever
    // the limit, and would inflate and keep every text chunk.
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    static const png_byte kUnread[] = "bKGD\0eXIf\0hIST\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sTER\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, kUnread, static_cast<int>(sizeof kUnread / 5));
    png_set_chunk_malloc_max(job->png, 8u * 1024u * 1024u);
    // The library's row buffers (up to 8 bytes a pixel) are sized by the width before any
    // check of ours; wider pictures than this are not screens.
    png_set_user_limits(job->png, 65535, 0x7FFFFFFF / 4);
    png_read_info(job->png, job->info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(job->png, job->info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
    const bool trns = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;

    // Palette and gray pictures keep their indices; the rest become blue, green, red.
    const bool indexed = type == PNG_COLOR_TYPE_PALETTE ||
                         (type == PNG_COLOR_TYPE_GRAY && (depth <= 8 || !trns));
    const WORD bits = !indexed ? 24 : depth == 2 || depth == 16 ? 8 : static_cast<WORD>(depth);
    // Refused before any buffer of the picture's size is made.
    BITMAPINFOHEADER header;
    DibInitHeader(&header, static_cast<LONG>(width), static_cast<LONG>(height), bits);
    DWORD total = 0, stride = 0;
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || !DibTotalSizeChecked(&header, &total) ||
        !DibRowBytesChecked(header.biWidth, bits, &stride) || total > job->maxBlock)
        png_error(job->png, kTooLargeReason);
    RGBQUAD table[256];
    std::memset(table, 0, sizeof table);
    if (indexed) {
        if (depth == 2) png_set_packing(job->png);
        if (depth == 16) png_set_scale_16(job->png);
        if (type == PNG_COLOR_TYPE_PALETTE) {
            png_colorp plte = nullptr;
            int count = 0;
            png_get_PLTE(job->png, job->info, &plte, &count);
            png_bytep alpha = nullptr;
            int alphaCount = 0;
            if (trns) png_get_tRNS(job->png, job->info, &alpha, &alphaCount, nullptr);
            for (int i = 0; i < count && i < 256; ++i) {
                const BYTE a = i < alphaCount ? alpha[i] : 255;
                table[i].rgbRed = OnWhite(plte[i].red, a);
                table[i].rgbGreen = OnWhite(plte[i].green, a);
                table[i].rgbBlue = OnWhite(plte[i].blue, a);
            }
        } else {
            const int levels = 1 << (depth == 16 ? 8 : depth);
            for (int i = 0; i < levels; ++i) {
                const BYTE v = static_cast<BYTE>(i * 255 / (levels - 1));
                table[i] = RGBQUAD{v, v, v, 0};
            }
            png_color_16p key = nullptr;
            if (trns) png_get_tRNS(job->png, job->info, nullptr, nullptr, &key);
            if (key && key->gray < levels) table[key->gray] = RGBQUAD{255, 255, 255, 0};
        }
    } else {
        if (depth == 16) png_set_scale_16(job->png);
        png_set_expand(job->png);  // a tRNS key becomes alpha, gray below 8 bits becomes 8
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job->png);
        if ((type & PNG_COLOR_MASK_ALPHA) || trns) {
            png_color_16 white;
            std::memset(&white, 0, sizeof white);
            white.red = white.green = white.blue = white.gray = 255;
            png_set_background_fixed(job->png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
        }
        png_set_bgr(job->png);
    }
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);

    if (png_get_rowbytes(job->png, job->info) > stride) png_error(job->png, "unexpected row layout");
    job->block = DibAlloc(total);
    job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!job->block || !job->rows) png_error(job->png, kNoMemoryReason);
    BYTE* start = static_cast<BYTE*>(DibLock(job->block));
    std::memcpy(start, &header, sizeof header);
    BITMAPINFOHEADER* made = reinterpret_cast<BITMAPINFOHEADER*>(start);
    std::memcpy(start + sizeof header, table, DibColorTableSize(made));
    BYTE* pixels = DibBits(made);
    for (png_uint_32 y = 0; y < height; ++y) job->rows[y] = pixels + static_cast<size_t>(height - 1 - y) * stride;
    job->height = height;
    job->readingRows = true;
    png_read_image(job->png, job->rows);
    // (The read callback normally stops the library right after the last row; the chunks after
    // the picture are not read.)
    DibUnlock(job->block);

    png_destroy_read_struct(&job->png, &job->info, nullptr);
    std::free(job->rows);
    job->rows = nullptr;
    return true;
}

}  // namespace

bool IsPngSignature(const void* data, size_t size) {
    return data && size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

CDibBlock DecodePng(const void* data, size_t size, std::string* reason, DWORD maxBlock, PngReadCosts* costs) {
    if (costs) *costs = PngReadCosts{};
    if (!IsPngSignature(data, size)) {
        if (reason) *reason = "no PNG signature";
        return CDibBlock();
    }
    // What the library's own reads said of these files when it read to the end chunk.
    char damagedType[5] = {};
    const ChunkList chunks = WalkChunks(static_cast<const BYTE*>(data), size, damagedType);
    if (chunks == ChunkList::BadCrc) {
        // The words the library uses for a damaged checksum.
        if (reason) *reason = std::string(damagedType) + ": CRC error";
        return CDibBlock();
    }
    const char* const listFault = chunks == ChunkList::Whole ? nullptr
                                  : chunks == ChunkList::OutOfRange ? "PNG unsigned integer out of range"
                                                                    : "the file ends early";
    if (chunks == ChunkList::RunsPast) {
        if (reason) *reason = listFault;
        return CDibBlock();
    }
    PngReadJob job;
    std::memset(&job, 0, sizeof job);
    job.data = static_cast<const BYTE*>(data);
    job.size = size;
    job.maxBlock = maxBlock;
    const bool decoded = RunDecoder(&job);
    if (costs) *costs = job.costs;
    if (!decoded) {
        if (reason) *reason = job.reason[0] ? job.reason : "the library could not start";
        return CDibBlock();
    }
    CDibBlock block(job.block);
    if (listFault) {
        if (reason) *reason = listFault;
        return CDibBlock();
    }
    return block;
}

CDibBlock OpenPngFile(const std::string& path) {
    ExclusiveFile file;
    if (!file.OpenUtf8(path, ExclusiveFile::Mode::Read)) {
        ShowMessage(MessageOwner::App, path.c_str(), "", MB_OK);
        return CDibBlock();
    }
    const int64_t length = file.Length();
    std::vector<BYTE> bytes;
    bool tooLarge = length >= 0 && static_cast<uint64_t>(length) > kPngMaxFileSize;
    bool read = length >= 0 && !tooLarge;
    if (read) {
        try {
            bytes.resize(static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            read = false;
            tooLarge = true;
        }
        read = read && file.Read(bytes.data(), bytes.size()) == bytes.size();
    }
    file.Close();
    std::string reason = read ? "" : "the file cannot be read";
    CDibBlock block = read ? DecodePng(bytes.data(), bytes.size(), &reason) : CDibBlock();
    if (!block) {
        tooLarge = tooLarge || reason == kTooLargeReason || reason == kNoMemoryReason;
        const std::string text = tooLarge ? std::string(kPictureTooLargeText)
                                          : std::string(kPngInvalidText) + ":\n" + reason + ".";
        ShowMessage(MessageOwner::App, text.c_str(), "", MB_OK);
    }
    return block;
}

CDibBlock OpenImageFile(const std::string& path) {
    BYTE start[8] = {};
    size_t got = 0;
    {
        ExclusiveFile probe;
        if (probe.OpenUtf8(path, ExclusiveFile::Mode::Read)) got = probe.Read(start, sizeof start);
    }
    // A file that cannot be opened goes to the BMP reader, which says so as it always has.
    return IsPngSignature(start, got) ? OpenPngFile(path) : OpenBmpFile(path);
}
