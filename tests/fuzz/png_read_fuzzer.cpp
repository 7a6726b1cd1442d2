// libFuzzer target for the PNG reader: whatever the bytes, decoding ends in a refusal with a
// reason or in a packed image that holds everything its header says, without a crash, an
// access outside the block, a block left behind or an allocation far beyond the cap; and the
// PNG library's memory stays within what the picture and the input need, whatever the
// chunks claim.
#include "image/PackedDib.h"
#include "image/PngOpen.h"

#include <cstdint>
#include <string>

namespace {

constexpr DWORD kMaxBlock = 16u * 1024u * 1024u;

// The library's own blocks: zlib's state and window, its read buffer and gamma tables (a fixed
// amount: about 56 KiB in the seeds, 256 KiB allowed), rows of up to 8 bytes a pixel (the
// widest it takes is 65535 pixels), and the picture once more at most; the input counts too
// (a chunk it holds may be read whole).
void CheckLibraryMemory(const PngReadCosts& costs, size_t picture, size_t size, uint32_t width) {
    const size_t rows = 4 * (8 * static_cast<size_t>(width) + 16);
    const size_t bound = 2 * picture + size + rows + 256 * 1024;
    if (costs.largestAllocation > bound || costs.peakAllocated > bound) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const long blocksBefore = DibLiveBlocks();
    {
        std::string reason;
        PngReadCosts costs{};
        CDibBlock block = DecodePng(data, size, &reason, kMaxBlock, &costs);
        if (!block && reason.empty()) __builtin_trap();  // every refusal says why
        // A refused picture may have come as far as its block: the cap is its largest.
        if (!block) CheckLibraryMemory(costs, kMaxBlock, size, 65535);
        if (block) {
            const DWORD size = DibBlockSize(block.Get());
            const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block.Get()));
            DWORD total = 0;
            if (!DibTotalSizeChecked(header, &total) || total > size || header->biSize != 40 ||
                header->biWidth <= 0 || header->biHeight <= 0 ||
                !(header->biBitCount == 1 || header->biBitCount == 4 || header->biBitCount == 8 ||
                  header->biBitCount == 24))
                __builtin_trap();
            const BYTE* bytes = reinterpret_cast<const BYTE*>(header);
            volatile BYTE sum = 0;
            for (DWORD i = 0; i < total; ++i) sum = sum + bytes[i];
            CheckLibraryMemory(costs, total, size, static_cast<uint32_t>(header->biWidth));
            DibUnlock(block.Get());
        }
    }
    if (DibLiveBlocks() != blocksBefore) __builtin_trap();
    return 0;
}
