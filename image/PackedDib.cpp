// Size rules, the current image's file header and the memory seam of PackedDib.
#include "image/PackedDib.h"

#include "image/Globals.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#ifndef _WIN32
#include <mutex>
#include <unordered_map>
#endif

namespace {
std::atomic<long> s_liveBlocks{0};
}  // namespace

WORD DibFullColorCount(WORD bitCount) {
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

WORD DibColorCount(const BITMAPINFOHEADER* header) {
    const WORD used = static_cast<WORD>(header->biClrUsed & 0xFFFF);
    return used != 0 ? used : DibFullColorCount(header->biBitCount);
}

WORD DibColorTableSize(const BITMAPINFOHEADER* header) {
    return static_cast<WORD>(DibColorCount(header) * 4u);
}

DWORD DibRowBytes(LONG width, WORD bitCount) {
    const DWORD bits = static_cast<DWORD>(width) * bitCount;
    return ((bits + 31u) >> 5) * 4u;
}

BYTE* DibBits(BITMAPINFOHEADER* header) {
    return reinterpret_cast<BYTE*>(header) + (header->biSize & 0xFFFF) + DibColorTableSize(header);
}

const BYTE* DibBits(const BITMAPINFOHEADER* header) {
    return reinterpret_cast<const BYTE*>(header) + (header->biSize & 0xFFFF) +
           DibColorTableSize(header);
}

bool DibRowBytesChecked(LONG width, WORD bitCount, DWORD* rowBytes) {
    if (width < 0) return false;
    const uint64_t bits = static_cast<uint64_t>(width) * bitCount;
    const uint64_t bytes = ((bits + 31u) >> 5) * 4u;
    if (bytes > UINT32_MAX) return false;
    *rowBytes = static_cast<DWORD>(bytes);
    return true;
}

bool DibImageSizeChecked(const BITMAPINFOHEADER* header, DWORD* imageSize) {
    DWORD row = 0;
    if (header->biHeight < 0 || !DibRowBytesChecked(header->biWidth, header->biBitCount, &row))
        return false;
    const uint64_t size = static_cast<uint64_t>(row) * static_cast<uint64_t>(header->biHeight);
    if (size > UINT32_MAX) return false;
    *imageSize = static_cast<DWORD>(size);
    return true;
}

bool DibTotalSizeChecked(const BITMAPINFOHEADER* header, DWORD* totalSize) {
    DWORD image = 0;
    if (!DibImageSizeChecked(header, &image)) return false;
    const uint64_t total =
        static_cast<uint64_t>(header->biSize) + DibColorTableSize(header) + image;
    if (total > UINT32_MAX) return false;
    *totalSize = static_cast<DWORD>(total);
    return true;
}

bool DibHoldsWhatDrawingReads(const BITMAPINFOHEADER* header, DWORD blockSize) {
    if (blockSize < sizeof(BITMAPINFOHEADER)) return false;
    const uint64_t masks = header->biCompression == 3 ? 12 : header->biCompression == 6 ? 16 : 0;
    uint64_t colours = header->biClrUsed;
    if (colours > 256) colours = 256;
    if (colours == 0 && header->biBitCount <= 8) colours = 1u << header->biBitCount;
    const uint64_t info =
        std::max<uint64_t>(header->biSize, sizeof(BITMAPINFOHEADER) + masks) + colours * 4;
    const uint64_t bitsAt = (header->biSize & 0xFFFF) + uint64_t{DibColorTableSize(header)};
    if (info > bitsAt) return false;
    uint64_t pixels = 0;
    if (header->biCompression == 0 || header->biCompression == 3 || header->biCompression == 6) {
        DWORD row = 0;
        if (header->biHeight == INT32_MIN ||
            !DibRowBytesChecked(header->biWidth, header->biBitCount, &row))
            return false;
        const uint64_t height =
            static_cast<uint64_t>(header->biHeight < 0 ? -int64_t{header->biHeight} : header->biHeight);
        pixels = uint64_t{row} * height;
    } else {
        pixels = header->biSizeImage;
    }
    return bitsAt + pixels <= blockSize;
}

DWORD DibTotalSize(const BITMAPINFOHEADER* header) {
    DWORD total = 0;
    return DibTotalSizeChecked(header, &total) ? total : 0;
}

void DibInitHeader(BITMAPINFOHEADER* header, LONG width, LONG height, WORD bitCount) {
    std::memset(header, 0, sizeof *header);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = bitCount;
    header->biCompression = BI_RGB;
    header->biSizeImage = DibRowBytes(width, bitCount) * static_cast<DWORD>(height);
}

void MakeFileHeader(const BITMAPINFOHEADER* header, DWORD totalSize, BITMAPFILEHEADER* fileHeader) {
    fileHeader->bfType = 0x4D42;  // "BM"
    fileHeader->bfSize = totalSize + sizeof(BITMAPFILEHEADER);
    fileHeader->bfReserved1 = 0;
    fileHeader->bfReserved2 = 0;
    fileHeader->bfOffBits =
        static_cast<DWORD>(sizeof(BITMAPFILEHEADER)) + header->biSize + DibColorTableSize(header);
}

void SetCurrentFileHeader(const BITMAPINFOHEADER* header, DWORD totalSize) {
    g_dwDibSize = totalSize;
    MakeFileHeader(header, totalSize, &g_bmfHeader);
}

#ifdef _WIN32

DibHandle DibAlloc(DWORD size) {
    if (size == 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block) ++s_liveBlocks;
    return block;
}

void* DibLock(DibHandle block) { return block ? GlobalLock(block) : nullptr; }

void DibUnlock(DibHandle block) {
    if (block) GlobalUnlock(block);
}

void DibFree(DibHandle block) {
    if (!block) return;
    // A block may still hold locks (the current image stays locked while it is current).
    while (GlobalFlags(block) & GMEM_LOCKCOUNT) GlobalUnlock(block);
    GlobalFree(block);
    --s_liveBlocks;
}

DibHandle DibReAlloc(DibHandle block, DWORD size) {
    if (!block || size == 0) return nullptr;
    const SIZE_T oldSize = GlobalSize(block);
    HGLOBAL grown = GlobalReAlloc(block, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return nullptr;
    // Zero what was added ourselves rather than rely on every heap honouring GMEM_ZEROINIT.
    if (size > oldSize) {
        if (BYTE* bytes = static_cast<BYTE*>(GlobalLock(grown))) {
            std::memset(bytes + oldSize, 0, size - oldSize);
            GlobalUnlock(grown);
        }
    }
    return grown;
}

DWORD DibBlockSize(DibHandle block) { return block ? static_cast<DWORD>(GlobalSize(block)) : 0; }

DWORD DibBlockSizeAt(const void* address) {
    if (!address) return 0;
    HGLOBAL block = GlobalHandle(address);
    return block ? static_cast<DWORD>(GlobalSize(block)) : 0;
}

#else

struct DibHostBlock {
    DWORD size;
    BYTE* data;
};

namespace {
// Start address -> size of every live block, so that an address can be checked safely.
std::mutex s_registryLock;
std::unordered_map<const void*, DWORD>& Registry() {
    static std::unordered_map<const void*, DWORD> registry;
    return registry;
}
}  // namespace

namespace {
std::atomic<DWORD> s_hostSizeLimit{0};
bool OverHostLimit(DWORD size) {
    const DWORD limit = s_hostSizeLimit.load();
    return limit != 0 && size > limit;
}
}  // namespace

void DibSetHostSizeLimit(DWORD maxBytes) { s_hostSizeLimit = maxBytes; }

DibHandle DibAlloc(DWORD size) {
    if (size == 0 || OverHostLimit(size)) return nullptr;
    auto* block = static_cast<DibHostBlock*>(std::malloc(sizeof(DibHostBlock)));
    if (!block) return nullptr;
    block->data = static_cast<BYTE*>(std::calloc(1, size));
    if (!block->data) {
        std::free(block);
        return nullptr;
    }
    block->size = size;
    {
        std::lock_guard<std::mutex> lock(s_registryLock);
        Registry()[block->data] = size;
    }
    ++s_liveBlocks;
    return block;
}

DibHandle DibReAlloc(DibHandle block, DWORD size) {
    if (!block || size == 0 || OverHostLimit(size)) return nullptr;
    BYTE* grown = static_cast<BYTE*>(std::realloc(block->data, size));
    if (!grown) return nullptr;
    if (size > block->size) std::memset(grown + block->size, 0, size - block->size);
    std::lock_guard<std::mutex> lock(s_registryLock);
    Registry().erase(block->data);
    Registry()[grown] = size;
    block->data = grown;
    block->size = size;
    return block;
}

void* DibLock(DibHandle block) { return block ? block->data : nullptr; }

void DibUnlock(DibHandle) {}

void DibFree(DibHandle block) {
    if (!block) return;
    {
        std::lock_guard<std::mutex> lock(s_registryLock);
        Registry().erase(block->data);
    }
    std::free(block->data);
    std::free(block);
    --s_liveBlocks;
}

DWORD DibBlockSize(DibHandle block) { return block ? block->size : 0; }

DWORD DibBlockSizeAt(const void* address) {
    std::lock_guard<std::mutex> lock(s_registryLock);
    auto found = Registry().find(address);
    return found == Registry().end() ? 0 : found->second;
}

#endif

long DibLiveBlocks() { return s_liveBlocks.load(); }
