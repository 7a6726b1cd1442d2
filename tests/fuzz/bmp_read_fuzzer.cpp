// libFuzzer target for the BMP reader: whatever the bytes, reading ends in a refusal or in a
// block in the program's packed form that holds everything the size rules say it holds and
// everything the drawing call (StretchDIBits, DIB_RGB_COLORS) reads from it, without a crash,
// an access outside a block or a block above the reader's cap; and no block is larger than
// its picture by the size rules plus the input (an image size the input does not hold is not
// allocated as claimed).
#include "base/Messages.h"
#include "image/Dib.h"
#include "image/PackedDib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

int QuietSink(const MessageRequest&) { return IDOK; }

// Reads the first and the last of count bytes at p (blocks run to 1 GiB: reading all of them
// would make fuzzing crawl without finding more).
void Touch(const BYTE* p, uint64_t count) {
    if (count == 0) return;
    volatile BYTE sum = 0;
    sum = sum + p[0];
    sum = sum + p[count - 1];
}

// Touches the first and the last byte that the size rules place in the block, so that the
// sanitizer sees one that lies outside it (a block is one allocation: both ends inside means
// everything between is); and the block must be at least as large as its header says.
void WalkBlock(DibHandle block) {
    const DWORD size = DibBlockSize(block);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block));
    if (size < sizeof(BITMAPINFOHEADER)) __builtin_trap();
    DWORD total = 0;
    if (!DibTotalSizeChecked(header, &total) || total > size) __builtin_trap();
    const BYTE* bytes = reinterpret_cast<const BYTE*>(header);
    const BYTE* bits = DibBits(header);
    if (bits < bytes || static_cast<DWORD>(bits - bytes) > size) __builtin_trap();
    Touch(bytes, total);
    DibUnlock(block);
}

// The block holds the picture and at most what the input held besides.
void CheckBlockWithin(DibHandle block, size_t inputSize) {
    const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block));
    DWORD total = 0;
    if (!DibTotalSizeChecked(header, &total) || DibBlockSize(block) > uint64_t{total} + inputSize)
        __builtin_trap();
    DibUnlock(block);
}

// What the drawing call reads from a block, counted as the platform counts it and apart from the
// size rules: the header (biSize bytes), three masks after a 40-byte BI_BITFIELDS header, the
// colour table of min(biClrUsed, 256) entries (biClrUsed taken whole; 2^bits at up to 8 bits when
// it is 0), then at the bits the program hands over: every row, or biSizeImage bytes of RLE.
// The block must be in the packed form (40-byte header, bottom-up, BI_RGB or RLE of its own
// bit count), the table must end where the bits start, and all of it must lie in the block.
void CheckWhatDrawingReads(DibHandle block) {
    const uint64_t size = DibBlockSize(block);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block));
    const BITMAPINFOHEADER h = *header;
    if (h.biSize != 40 || h.biWidth <= 0 || h.biHeight <= 0) __builtin_trap();
    const WORD bits = h.biBitCount;
    if (h.biCompression == 0) {
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) __builtin_trap();
    } else if (h.biCompression == 1) {
        if (bits != 8) __builtin_trap();
    } else if (h.biCompression == 2) {
        if (bits != 4) __builtin_trap();
    } else {
        __builtin_trap();  // masks, JPEG, PNG and the rest never reach a block
    }
    uint64_t colours = h.biClrUsed ? std::min<uint64_t>(h.biClrUsed, 256) : bits <= 8 ? 1u << bits : 0;
    const uint64_t tableEnd = 40 + colours * 4;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(header);
    const uint64_t bitsAt = static_cast<uint64_t>(DibBits(header) - bytes);
    if (tableEnd > bitsAt) __builtin_trap();  // a pixel would be taken for a colour
    const uint64_t rowBytes = ((static_cast<uint64_t>(h.biWidth) * bits + 31) / 32) * 4;
    const uint64_t pixels = h.biCompression == 0 ? rowBytes * static_cast<uint64_t>(h.biHeight) : h.biSizeImage;
    if (bitsAt + pixels > size) __builtin_trap();
    if (size > kDibMaxBlockSize) __builtin_trap();
    Touch(bytes, tableEnd);
    Touch(bytes + bitsAt, pixels);
    DibUnlock(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (SetMessageSink(&QuietSink), true);
    (void)quiet;
    const long blocksBefore = DibLiveBlocks();
    {
        CDib dib;
        const BOOL valid = dib.ReadAndValidate(
            [data, size]() -> std::unique_ptr<CDibSource> {
                return std::make_unique<CDibMemorySource>(data, size);
            },
            "fuzz input");
        if (valid && dib.m_hDIBFull) {
            WalkBlock(dib.m_hDIBFull);
            CheckWhatDrawingReads(dib.m_hDIBFull);
            CheckBlockWithin(dib.m_hDIBFull, size);
        }

        CDibMemorySource source(data, size);
        DibHandle loaded = dib.LoadPacked(source);
        if (loaded) {
            WalkBlock(loaded);
            CheckWhatDrawingReads(loaded);
            CheckBlockWithin(loaded, size);
            BITMAPINFOHEADER info;
            if (!CDib::GetInfoHeader(loaded, &info)) __builtin_trap();
            DibFree(loaded);
        }
    }
    if (DibLiveBlocks() != blocksBefore) __builtin_trap();  // every block freed
    return 0;
}
