// libFuzzer target for the BMP reader: whatever the bytes, reading ends in a refusal or in a
// block that holds everything the size rules say it holds, without a crash, an access outside
// a block or an allocation far beyond the input.
#include "base/Messages.h"
#include "image/Dib.h"
#include "image/PackedDib.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

int QuietSink(const MessageRequest&) { return IDOK; }

// Reads every byte the size rules place in the block, so that the sanitizer sees any that lie
// outside it; and the block must be at least as large as its header says.
void WalkBlock(DibHandle block) {
    const DWORD size = DibBlockSize(block);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(block));
    if (size < sizeof(BITMAPINFOHEADER)) __builtin_trap();
    DWORD total = 0;
    if (!DibTotalSizeChecked(header, &total) || total > size) __builtin_trap();
    const BYTE* bytes = reinterpret_cast<const BYTE*>(header);
    const BYTE* bits = DibBits(header);
    if (bits < bytes || static_cast<DWORD>(bits - bytes) > size) __builtin_trap();
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < total; ++i) sum = sum + bytes[i];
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
        if (valid && dib.m_hDIBFull) WalkBlock(dib.m_hDIBFull);

        CDibMemorySource source(data, size);
        DibHandle loaded = dib.LoadPacked(source);
        if (loaded) {
            WalkBlock(loaded);
            BITMAPINFOHEADER info;
            if (!CDib::GetInfoHeader(loaded, &info)) __builtin_trap();
            DibFree(loaded);
        }
    }
    if (DibLiveBlocks() != blocksBefore) __builtin_trap();  // every block freed
    return 0;
}
