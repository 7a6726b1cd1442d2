// Palette builders: a copy of the system palette, and a palette from an image's colour table.
#include "image/DibPalette.h"

#include "framework/GdiOwners.h"
#include "image/GlobalsWin.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A zeroed LOGPALETTE of n entries (n x 4 + 8 bytes: version, count, entries).
std::vector<BYTE> MakeLogPalette(int n) {
    std::vector<BYTE> bytes(8 + static_cast<size_t>(n) * 4, 0);
    auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(n);
    return bytes;
}

// The DCs that may hold the image palette between paints, and that ReplaceImagePalette sweeps.
std::array<HDC, 4> LongLivedDcs() {
    return {g_hdcScreen.Get(), g_hdcImage.Get(), g_hdcImage2.Get(), g_hdcCapture.Get()};
}

}  // namespace

CPaletteOwner CreateSystemPaletteCopy() {
    CDcOwner display = CDcOwner::Display();
    if (!display) return CPaletteOwner();
    const int n = g_bPaletteDevice ? 256 : g_nSysPalSize;
    if (n <= 0 || n > 256) return CPaletteOwner();
    std::vector<BYTE> bytes = MakeLogPalette(n);
    auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
    GetSystemPaletteEntries(display.Get(), 0, n, palette->palPalEntry);
    return CPaletteOwner(CreatePalette(palette));
}

void ReplaceImagePalette(CPaletteOwner palette) {
    const HPALETTE old = g_hPalette;
    if (old && old != palette.Get()) {
        HPALETTE standard = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
        for (HDC dc : LongLivedDcs()) {
            if (dc && GetCurrentObject(dc, OBJ_PAL) == old) SelectPalette(dc, standard, TRUE);
        }
    }
    g_hPalette = std::move(palette);  // the old one, selected nowhere now, is deleted
}

UINT KeepImagePaletteIn(HDC dc, BOOL bBackground) {
    const std::array<HDC, 4> swept = LongLivedDcs();
    if (!dc || std::find(swept.begin(), swept.end(), dc) == swept.end()) return GDI_ERROR;
    if (g_hPalette) SelectPalette(dc, g_hPalette, bBackground);
    return RealizePalette(dc);
}

HPALETTE CreateDibPalette256(DibHandle hDib) {
    if (DibBlockSize(hDib) < sizeof(BITMAPINFOHEADER)) return nullptr;
    const BYTE* block = static_cast<const BYTE*>(DibLock(hDib));
    if (!block) return nullptr;
    std::vector<BYTE> bytes = MakeLogPalette(256);
    auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
    // The table starts after the 40-byte header; read only the entries the image has, and
    // none past the end of its block.
    const DWORD blockSize = DibBlockSize(hDib);
    const DWORD inBlock = blockSize > 40 ? (blockSize - 40) / 4 : 0;
    const DWORD count = std::min<DWORD>(
        {DibColorCount(reinterpret_cast<const BITMAPINFOHEADER*>(block)), 256u, inBlock});
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* entry = block + 40 + 4 * i;
        palette->palPalEntry[i].peRed = entry[2];
        palette->palPalEntry[i].peGreen = entry[1];
        palette->palPalEntry[i].peBlue = entry[0];
        palette->palPalEntry[i].peFlags = 0;
    }
    DibUnlock(hDib);
    CPaletteOwner made(CreatePalette(palette));
    if (!made) return nullptr;
    ReplaceImagePalette(std::move(made));
    return g_hPalette;
}
