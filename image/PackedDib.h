// PackedDib: an image in one block of memory holding a BITMAPINFOHEADER, the
// colour table (RGBQUAD entries) and the pixel rows bottom-up, each row padded to 4 bytes.
// The size rules here are the ones all image code uses to find the colour table and the bits.
// Portable: on Windows the block is movable global memory (HGLOBAL), elsewhere a malloc'ed
// block behind the same few calls, so the logic that fills and reads blocks is shared.
#pragma once

#include "base/wintypes.h"

// ---- Size rules ----

// 2, 16 or 256 for 1, 4 or 8 bits, 0 for every other bit count.
WORD DibFullColorCount(WORD bitCount);

// The low 16 bits of biClrUsed when they are not 0; otherwise DibFullColorCount(biBitCount).
WORD DibColorCount(const BITMAPINFOHEADER* header);

// Colour count x 4, as a 16-bit value.
WORD DibColorTableSize(const BITMAPINFOHEADER* header);

// ((width x bitCount + 31) >> 5) x 4 in 32-bit unsigned arithmetic. For a width and bit count
// whose product does not fit, the value wraps as the rule says; use DibRowBytesChecked where a
// header comes from outside.
DWORD DibRowBytes(LONG width, WORD bitCount);

// Start of the block + the low 16 bits of biSize + colour table size. The header must start
// the block.
BYTE* DibBits(BITMAPINFOHEADER* header);
const BYTE* DibBits(const BITMAPINFOHEADER* header);

// ---- Overflow-checked forms (for headers that come from files or other untrusted places) ----

// Row bytes computed without wrapping: false when width is negative or the row does not fit
// in 32 bits.
bool DibRowBytesChecked(LONG width, WORD bitCount, DWORD* rowBytes);

// Row bytes x |biHeight|: false when the width or height is negative or the product overflows.
bool DibImageSizeChecked(const BITMAPINFOHEADER* header, DWORD* imageSize);

// biSize + colour table size + row bytes x biHeight, or false when any step overflows 32 bits
// or the width or height is negative.
bool DibTotalSizeChecked(const BITMAPINFOHEADER* header, DWORD* totalSize);

// What the platform's drawing calls (StretchDIBits, SetDIBits and the like, DIB_RGB_COLORS) read
// from a block that starts with this header: its header, the three masks of BI_BITFIELDS (four
// of BI_ALPHABITFIELDS) and the colour table as they count it, min(biClrUsed, 256) entries, or
// 2^bits at up to 8 bits when biClrUsed is 0 (biClrUsed counts whole there, not by its low 16
// bits). The pixels are handed over at DibBits: the rows, or biSizeImage compressed bytes.
// True when all of it lies inside a block of blockSize bytes and the table they read ends where
// the size rules put the bits, so that no pixel is taken for a colour.
bool DibHoldsWhatDrawingReads(const BITMAPINFOHEADER* header, DWORD blockSize);

// Total size by the rule for a header the program makes itself (40-byte header, sizes known to
// fit); 0 when it overflows.
DWORD DibTotalSize(const BITMAPINFOHEADER* header);

// Fills a 40-byte header as the program makes blocks: planes 1, BI_RGB,
// biSizeImage = row bytes x height, resolutions, biClrUsed and biClrImportant 0.
void DibInitHeader(BITMAPINFOHEADER* header, LONG width, LONG height, WORD bitCount);

// ---- The current image's file header ----

// Sets g_dwDibSize = totalSize and fills g_bmfHeader: "BM", bfSize = totalSize + 14, reserved 0,
// bfOffBits = 14 + biSize + colour table size of the header.
void SetCurrentFileHeader(const BITMAPINFOHEADER* header, DWORD totalSize);

// Fills a file header the same way without touching the globals.
void MakeFileHeader(const BITMAPINFOHEADER* header, DWORD totalSize, BITMAPFILEHEADER* fileHeader);

// ---- Memory blocks (the platform seam) ----

#ifdef _WIN32
typedef HGLOBAL DibHandle;
#else
struct DibHostBlock;
typedef DibHostBlock* DibHandle;
#endif

// A zeroed block of size bytes (GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT) on Windows); NULL on
// failure or for size 0.
DibHandle DibAlloc(DWORD size);
// Address of the block (GlobalLock); NULL for a NULL handle.
void* DibLock(DibHandle block);
// Grows or shrinks the block (GlobalReAlloc, movable); bytes added are zero. Returns the new
// handle, or NULL when it cannot (the old block is then unchanged and still owned by the caller).
// The block must not be locked.
DibHandle DibReAlloc(DibHandle block, DWORD size);
// GlobalUnlock; nothing on the host.
void DibUnlock(DibHandle block);
// Frees the block (unlocking it first on Windows); NULL is ignored.
void DibFree(DibHandle block);
// Bytes the block holds (GlobalSize), 0 for NULL.
DWORD DibBlockSize(DibHandle block);
// Bytes of the block whose start address (as DibLock gave it) is address; 0 when the address is
// not the start of a live block.
DWORD DibBlockSizeAt(const void* address);
// Blocks allocated through DibAlloc and not yet freed through DibFree (for leak tests).
long DibLiveBlocks();
#ifndef _WIN32
// Host builds only, for tests of the failure paths: DibAlloc and DibReAlloc refuse blocks of more
// than maxBytes, as a heap that is full would (0: no limit).
void DibSetHostSizeLimit(DWORD maxBytes);
#endif

// Owner of one block: frees it when it goes away; copying is deleted, moving hands it over.
class CDibBlock {
public:
    CDibBlock() = default;
    explicit CDibBlock(DibHandle block) : m_hBlock(block) {}
    CDibBlock(const CDibBlock&) = delete;
    CDibBlock& operator=(const CDibBlock&) = delete;
    CDibBlock(CDibBlock&& other) noexcept : m_hBlock(other.Release()) {}
    CDibBlock& operator=(CDibBlock&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~CDibBlock() { Reset(); }

    DibHandle Get() const { return m_hBlock; }
    explicit operator bool() const { return m_hBlock != nullptr; }
    // Gives the block up to the caller.
    DibHandle Release() {
        DibHandle block = m_hBlock;
        m_hBlock = nullptr;
        return block;
    }
    void Reset(DibHandle block = nullptr) {
        if (m_hBlock && m_hBlock != block) DibFree(m_hBlock);
        m_hBlock = block;
    }

private:
    DibHandle m_hBlock = nullptr;
};
