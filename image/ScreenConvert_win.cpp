// Conversions between pictures in device contexts and packed images at a chosen depth.
#include "image/ScreenConvert.h"

#include "base/Screen.h"
#include "framework/CriticalSection.h"
#include "framework/GdiOwners.h"
#include "image/DibPalette.h"
#include "image/GlobalsWin.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

ScreenInvalidator s_invalidateScreen = ::InvalidateScreen;

void RepaintScreen() { s_invalidateScreen(); }

// Blocks made by ConvertDcToDib. Each conversion replaces g_lpDib2; the block it replaces may
// still be the current image (a save sets g_lpDib to the latest conversion), so a block is
// freed only once neither g_lpDib2 nor g_lpDib names it and it is not the block of g_hDib.
struct ConversionBlock {
    DibHandle handle;
    const void* address;
};
CCriticalSection s_conversionLock;
std::vector<ConversionBlock> s_conversions;

void FreeUnusedConversions() {
    CCriticalSectionLock lock(s_conversionLock);
    auto unused = [](const ConversionBlock& block) {
        return block.address != g_lpDib2 && block.address != g_lpDib && block.handle != g_hDib;
    };
    for (const ConversionBlock& block : s_conversions)
        if (unused(block)) DibFree(block.handle);
    s_conversions.erase(std::remove_if(s_conversions.begin(), s_conversions.end(), unused),
                        s_conversions.end());
}

// A packed image of w x h at depth with room for its colour table, grown to its full size;
// *grown tells whether the growth succeeded (if not, the block holds only header and table).
// The header is filled as the program's blocks are: biSizeImage = row bytes x h.
DibHandle MakeBlock(LONG w, LONG h, WORD depth, bool* grown) {
    BITMAPINFOHEADER header;
    DibInitHeader(&header, w, h, depth);
    header.biSizeImage = 0;  // set below, once it is known to fit
    *grown = false;
    const DWORD headAndTable = sizeof(BITMAPINFOHEADER) + DibColorTableSize(&header);
    DibHandle block = DibAlloc(headAndTable);
    if (!block) return nullptr;
    auto* locked = static_cast<BITMAPINFOHEADER*>(DibLock(block));
    *locked = header;
    DWORD image = 0;
    const bool fits = DibImageSizeChecked(&header, &image);
    locked->biSizeImage = image;
    DibUnlock(block);
    DWORD total = 0;
    if (fits && DibTotalSizeChecked(&header, &total) && total > headAndTable) {
        if (DibHandle bigger = DibReAlloc(block, total)) {
            block = bigger;
            *grown = true;
        }
    } else if (fits) {
        *grown = true;  // nothing to grow: an empty picture
    }
    return block;
}

// GetDIBits into a locked block, but only into a block that holds every row it asks for.
bool FillBlock(HDC dc, HBITMAP bitmap, UINT lines, DibHandle handle, BITMAPINFO* block) {
    DWORD need = 0;
    if (!DibTotalSizeChecked(&block->bmiHeader, &need) || DibBlockSize(handle) < need) return false;
    return GetDIBits(dc, bitmap, 0, lines, DibBits(&block->bmiHeader), block, DIB_RGB_COLORS) != 0;
}

}  // namespace

ScreenInvalidator SetScreenInvalidator(ScreenInvalidator invalidator) {
    ScreenInvalidator previous = s_invalidateScreen;
    s_invalidateScreen = invalidator ? invalidator : ::InvalidateScreen;
    return previous;
}

long LiveConversionBlocks() {
    CCriticalSectionLock lock(s_conversionLock);
    return static_cast<long>(s_conversions.size());
}

void FreeConversionBlocks() {
    CCriticalSectionLock lock(s_conversionLock);
    for (const ConversionBlock& block : s_conversions) {
        if (block.address == g_lpDib) g_lpDib = nullptr;
        if (block.address == g_lpDib2) g_lpDib2 = nullptr;
        DibFree(block.handle);
    }
    s_conversions.clear();
}

BYTE* ConvertDcToDib(HDC hdc, int depth) {
    // The picture must be out of the DC while GetDIBits reads it: a scratch bitmap takes its
    // place meanwhile.
    const int cx = g_lpDib ? g_lpDib->bmiHeader.biWidth : 1;
    const int cy = g_lpDib ? g_lpDib->bmiHeader.biHeight : 1;
    CBitmapOwner scratch = CompatibleBitmap(g_hdcScreen, cx, cy);
    if (!scratch) scratch = CompatibleBitmap(g_hdcScreen, 1, 1);
    CSelectGuard swap(hdc, scratch.Get());
    HBITMAP picture = static_cast<HBITMAP>(swap.Previous());

    BITMAP bm = {};
    if (!GetObjectA(picture, sizeof bm, &bm)) g_bSplash = true;
    const WORD bits = static_cast<WORD>(std::min(24, std::max(4, depth)));

    bool grown = false;
    DibHandle block = MakeBlock(bm.bmWidth, bm.bmHeight, bits, &grown);
    if (block) {
        auto* header = static_cast<BITMAPINFO*>(DibLock(block));
        {
            CCriticalSectionLock lock(s_conversionLock);
            s_conversions.push_back({block, header});
        }
        g_lpDib2 = header;
        if (!FillBlock(hdc, picture, static_cast<UINT>(bm.bmHeight), block, header)) {
            g_bSplash = true;
            DibUnlock(block);
        }
    } else {
        g_bSplash = true;
    }
    swap.Restore();
    scratch.Reset();
    FreeUnusedConversions();
    return g_lpDib2 ? DibBits(&g_lpDib2->bmiHeader) : nullptr;
}

CDibBlock ConvertDcToBlock(HDC hdc, int depth) {
    // As ConvertDcToDib: the picture is out of the DC while GetDIBits reads it.
    CBitmapOwner scratch = CompatibleBitmap(g_hdcScreen, 1, 1);
    CSelectGuard swap(hdc, scratch.Get());
    const HBITMAP picture = static_cast<HBITMAP>(swap.Previous());
    BITMAP bm = {};
    if (!picture || !GetObjectA(picture, sizeof bm, &bm)) return CDibBlock();
    const WORD bits = static_cast<WORD>(std::min(24, std::max(4, depth)));
    bool grown = false;
    CDibBlock block(MakeBlock(bm.bmWidth, bm.bmHeight, bits, &grown));
    if (!block || !grown) return CDibBlock();
    auto* header = static_cast<BITMAPINFO*>(DibLock(block.Get()));
    if (!FillBlock(hdc, picture, static_cast<UINT>(bm.bmHeight), block.Get(), header)) return CDibBlock();
    return block;
}

void KeepUntilUnused(DibHandle block) {
    if (!block) return;
    const void* address = DibLock(block);
    CCriticalSectionLock lock(s_conversionLock);
    s_conversions.push_back({block, address});
}

BYTE* RenderAtDepth(HDC hdcSrc, HDC hdcDst, int depth) {
    BYTE* bits = ConvertDcToDib(hdcSrc, depth);
    if (hdcDst && bits && g_lpDib2) {
        StretchDIBits(hdcDst, 0, 0, g_cxDraw, g_cyDraw, 0, 0, g_cxDraw, g_cyDraw, bits, g_lpDib2,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    return bits;
}

BOOL PaintCaptureInto(CBitmapSlot& slot, DibHandle hDib, int x, int y, int cx, int cy) {
    return PaintCaptureInto(slot, CompatibleBitmap(g_hdcScreen, cx, cy), hDib, x, y, cx, cy);
}

BOOL PaintCaptureInto(CBitmapSlot& slot, CBitmapOwner bitmap, DibHandle hDib, int x, int y, int cx, int cy) {
    // The new bitmap takes the picture; the one it replaces goes.
    slot.Put(std::move(bitmap));
    const HDC hdc = slot;
    if (g_bPaletteDevice) {
        KeepImagePaletteIn(hdc, TRUE);
        KeepImagePaletteIn(g_hdcScreen, TRUE);
    }
    if (auto* block = static_cast<BITMAPINFO*>(DibLock(hDib))) {
        if (!FillBlock(g_hdcScreen, g_hdcCapture.Bitmap(), static_cast<UINT>(std::max(cy, 0)), hDib, block))
            g_bSplash = true;
        StretchDIBits(hdc, x, y, cx, cy, x, y, cx, cy, DibBits(&block->bmiHeader), block,
                      DIB_RGB_COLORS, SRCCOPY);
        DibUnlock(hDib);  // the current image keeps its own lock
    } else {
        g_bSplash = true;
    }
    return TRUE;
}

BOOL ReleaseDcBitmap(CBitmapSlot& slot) {
    slot.Put(CompatibleBitmap(g_hdcScreen, 10, 10));
    return TRUE;
}

namespace {
// The bit count PrepareSaveDepth gives the packed image: the chosen depth (16 taken as 24), 8
// while a GIF save runs.
WORD SaveDepthBits() {
    const int depth = g_bGifBusy ? 8 : g_iColorDepth == 16 ? 24 : g_iColorDepth;
    return static_cast<WORD>(std::min(32, std::max(1, depth)));
}
}  // namespace

SaveDepthWork MakeSaveDepthWork(int cx, int cy) {
    SaveDepthWork work;
    work.bitmap = CompatibleBitmap(g_hdcScreen, cx, cy);
    bool grown = false;
    work.packed = CDibBlock(MakeBlock(cx, cy, SaveDepthBits(), &grown));
    if (!grown) work.packed.Reset();
    return work;
}

HDC PrepareSaveDepth(HDC hdcSrc, int cx, int cy, SaveDepthWork* made) {
    CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);

    // On a palette display the conversion maps to the system palette as it is now.
    CPaletteOwner systemCopy;
    if (g_bPaletteDevice) systemCopy = CreateSystemPaletteCopy();
    CPaletteGuard screenPalette(g_hdcScreen, systemCopy.Get(), FALSE);
    if (g_bPaletteDevice) RealizePalette(g_hdcScreen);

    CBitmapOwner workBitmap = made && made->bitmap ? std::move(made->bitmap) : CompatibleBitmap(g_hdcScreen, cx, cy);
    BITMAP bm;
    if (!workBitmap || !GetObjectA(workBitmap.Get(), sizeof bm, &bm)) {
        screenPalette.Restore();
        g_bSplash = true;
        return nullptr;
    }

    if (g_iColorDepth == 16) g_iColorDepth = 24;
    int depth = g_iColorDepth;
    if (g_bGifBusy) depth = 8;

    CSelectGuard selectWork(work.Get(), workBitmap.Get());
    BitBlt(work.Get(), 0, 0, cx, cy, hdcSrc, 0, 0, SRCCOPY);

    // A packed image of the picture at the chosen depth: it serves the file header and, once,
    // the image palette; it is not kept.
    const WORD bits = static_cast<WORD>(std::min(32, std::max(1, depth)));
    bool grown = false;
    CDibBlock packed;
    if (made && made->packed) {
        packed = std::move(made->packed);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(DibLock(packed.Get()));
        grown = header->biWidth == cx && header->biHeight == cy && header->biBitCount == bits;
        DibUnlock(packed.Get());
        if (!grown) packed.Reset();
    }
    if (!packed) packed = CDibBlock(MakeBlock(cx, cy, bits, &grown));
    // A packed image that could not grow is told to the caller at the end, once the DCs are
    // back in order.
    const bool fatal = !grown;
    if (fatal) g_bSplash = true;
    if (packed && grown) {
        auto* block = static_cast<BITMAPINFO*>(DibLock(packed.Get()));
        FillBlock(g_hdcScreen, workBitmap.Get(), static_cast<UINT>(cy), packed.Get(), block);
        DibUnlock(packed.Get());
    }

    // The file header describes the header as made, not as GetDIBits may have changed its
    // biClrUsed: the block that the save writes keeps its full table, so bfOffBits must too.
    BITMAPINFOHEADER header;
    DibInitHeader(&header, cx, cy, bits);
    SetCurrentFileHeader(&header, static_cast<DWORD>(sizeof(BITMAPINFOHEADER)) +
                                      DibColorTableSize(&header) +
                                      DibRowBytes(cx, bits) * static_cast<DWORD>(cy));
    g_bHaveImage = !g_bSplash;

    if (g_bPaletteDevice) {
        screenPalette.Restore();
        PostMessageA(HWND_BROADCAST, WM_PALETTECHANGED, 0, 0);
        RepaintScreen();
        systemCopy.Reset();
    }
    if (!g_hPalette && packed) CreateDibPalette256(packed.Get());

    if (g_lpDib) {
        StretchDIBits(work.Get(), 0, 0, g_lpDib->bmiHeader.biWidth, g_lpDib->bmiHeader.biHeight, 0,
                      0, cx, cy, DibBits(&g_lpDib->bmiHeader), g_lpDib, DIB_RGB_COLORS, SRCCOPY);
    }

    {
        // The work DC has the palette for this copy only; hdcSrc, an image DC, keeps it.
        CPaletteGuard workPalette(work.Get(), g_hPalette, FALSE);
        RealizePalette(work.Get());
        KeepImagePaletteIn(hdcSrc, FALSE);
        BitBlt(hdcSrc, 0, 0, cx, cy, work.Get(), 0, 0, SRCCOPY);
        RealizePalette(work.Get());
        KeepImagePaletteIn(hdcSrc, FALSE);
    }

    g_bFromCaptureCommand = false;
    if (g_iColorDepth != g_iLastDepth) RepaintScreen();
    g_iLastDepth = g_iColorDepth;

    selectWork.Restore();
    return fatal ? nullptr : hdcSrc;
}
