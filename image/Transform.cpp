#include "image/Transform.h"

#include <cstdint>
#include <cstring>

namespace {

// What both transforms need to know of a source block, once it is known to be sound.
struct DibView {
    const BYTE* block;
    const BITMAPINFOHEADER* header;
    DWORD prefixBytes;  // header and colour table
    const BYTE* bits;
    DWORD rowBytes;
    int width;
    int height;
    int pixelBytes;
};

// The block must hold a plain header, a colour table and every row the header promises.
bool ViewDib(DibHandle dib, DibView* view) {
    const BYTE* block = static_cast<const BYTE*>(DibLock(dib));
    if (!block) return false;
    const DWORD blockSize = DibBlockSize(dib);
    const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
    DWORD total = 0;
    const bool sound = blockSize >= sizeof(BITMAPINFOHEADER) && header->biSize >= sizeof(BITMAPINFOHEADER) &&
                       header->biSize <= 0xFFFF && header->biCompression == BI_RGB &&
                       (header->biBitCount == 8 || header->biBitCount == 16 || header->biBitCount == 24 ||
                        header->biBitCount == 32) &&
                       header->biWidth > 0 && header->biHeight > 0 && DibTotalSizeChecked(header, &total) &&
                       total <= blockSize;
    if (!sound) {
        DibUnlock(dib);
        return false;
    }
    view->block = block;
    view->header = header;
    view->prefixBytes = header->biSize + DibColorTableSize(header);
    view->bits = block + view->prefixBytes;
    view->rowBytes = DibRowBytes(header->biWidth, header->biBitCount);
    view->width = header->biWidth;
    view->height = header->biHeight;
    view->pixelBytes = header->biBitCount / 8;
    return true;
}

template <int P>
void MirrorRows(const DibView& in, BYTE* outBits) {
    for (int r = 0; r < in.height; ++r) {
        const BYTE* src = in.bits + static_cast<size_t>(r) * in.rowBytes;
        BYTE* dst = outBits + static_cast<size_t>(r) * in.rowBytes;
        // The padding comes along unchanged; then the pixels are laid in reverse.
        std::memcpy(dst, src, in.rowBytes);
        for (int x = 0; x < in.width; ++x) std::memcpy(dst + x * P, src + (in.width - 1 - x) * P, P);
    }
}

// Output row j (bottom-up), pixel k is input pixel width - 1 - j of input row k. Input rows
// are taken a band at a time, so that the columns read for neighbouring output rows share
// cache lines.
template <int P>
void RotateRows(const DibView& in, BYTE* outBits, DWORD outRowBytes) {
    constexpr int kBand = 32;
    for (int k0 = 0; k0 < in.height; k0 += kBand) {
        const int k1 = k0 + kBand < in.height ? k0 + kBand : in.height;
        for (int j = 0; j < in.width; ++j) {
            const BYTE* src = in.bits + static_cast<size_t>(in.width - 1 - j) * P;
            BYTE* dst = outBits + static_cast<size_t>(j) * outRowBytes;
            for (int k = k0; k < k1; ++k) std::memcpy(dst + k * P, src + static_cast<size_t>(k) * in.rowBytes, P);
        }
    }
}

}  // namespace

CDibBlock MirrorDib(DibHandle dib) {
    DibView in;
    if (!ViewDib(dib, &in)) return CDibBlock();
    const DWORD size = in.prefixBytes + in.rowBytes * static_cast<DWORD>(in.height);
    CDibBlock result(DibAlloc(size));
    if (BYTE* out = static_cast<BYTE*>(DibLock(result.Get()))) {
        std::memcpy(out, in.block, in.prefixBytes);
        BYTE* outBits = out + in.prefixBytes;
        switch (in.pixelBytes) {
        case 1: MirrorRows<1>(in, outBits); break;
        case 2: MirrorRows<2>(in, outBits); break;
        case 3: MirrorRows<3>(in, outBits); break;
        default: MirrorRows<4>(in, outBits); break;
        }
        DibUnlock(result.Get());
    }
    DibUnlock(dib);
    return result;
}

CDibBlock RotateDib90(DibHandle dib) {
    DibView in;
    if (!ViewDib(dib, &in)) return CDibBlock();

    // The header turns with the picture; everything else in it stays.
    BITMAPINFOHEADER header = *in.header;
    header.biWidth = in.height;
    header.biHeight = in.width;
    header.biXPelsPerMeter = in.header->biYPelsPerMeter;
    header.biYPelsPerMeter = in.header->biXPelsPerMeter;
    DWORD outRowBytes = 0, outImageBytes = 0;
    if (!DibRowBytesChecked(header.biWidth, header.biBitCount, &outRowBytes) ||
        !DibImageSizeChecked(&header, &outImageBytes) ||
        static_cast<uint64_t>(in.prefixBytes) + outImageBytes > 0xFFFFFFFFu) {
        DibUnlock(dib);
        return CDibBlock();
    }
    if (header.biSizeImage != 0) header.biSizeImage = outImageBytes;

    CDibBlock result(DibAlloc(in.prefixBytes + outImageBytes));
    if (BYTE* out = static_cast<BYTE*>(DibLock(result.Get()))) {
        // A longer header than ours keeps its extra bytes; the colour table follows unchanged.
        std::memcpy(out, in.block, in.prefixBytes);
        std::memcpy(out, &header, sizeof header);
        // The block comes zeroed, so the padding of every output row is 0.
        BYTE* outBits = out + in.prefixBytes;
        switch (in.pixelBytes) {
        case 1: RotateRows<1>(in, outBits, outRowBytes); break;
        case 2: RotateRows<2>(in, outBits, outRowBytes); break;
        case 3: RotateRows<3>(in, outBits, outRowBytes); break;
        default: RotateRows<4>(in, outBits, outRowBytes); break;
        }
        DibUnlock(result.Get());
    }
    DibUnlock(dib);
    return result;
}
