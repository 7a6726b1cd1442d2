// libFuzzer target for the PNG reader: whatever the bytes, decoding ends in a refusal with a
// reason or in a packed image that holds everything its header says, without a crash, an
// access outside the block, a block left behind or an allocation far beyond the cap.
#include "image/PackedDib.h"
#include "image/PngOpen.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const long blocksBefore = DibLiveBlocks();
    {
        std::string reason;
        CDibBlock block = DecodePng(data, size, &reason, 16u * 1024u * 1024u);
        if (!block && reason.empty()) __builtin_trap();  // every refusal says why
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
            DibUnlock(block.Get());
        }
    }
    if (DibLiveBlocks() != blocksBefore) __builtin_trap();
    return 0;
}
