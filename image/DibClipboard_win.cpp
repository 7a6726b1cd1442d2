#include "image/DibClipboard.h"

#include "framework/GdiOwners.h"
#include "framework/HandleOwners.h"
#include "image/GlobalsWin.h"

#include <cstring>

namespace {

// The clipboard is shared with every program: one that holds it open for a moment (a
// clipboard viewer answering a change) is waited for briefly.
bool OpenClipboardFor(HWND owner) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

bool CopyDibToClipboard(HWND owner, const BITMAPINFOHEADER* dib, DWORD available) {
    DWORD total = 0;
    if (!dib || dib->biSize != sizeof(BITMAPINFOHEADER) || dib->biCompression != BI_RGB || dib->biWidth <= 0 ||
        dib->biHeight <= 0 || !DibTotalSizeChecked(dib, &total) || (available != 0 && total > available))
        return false;
    CGlobalOwner copy = CGlobalOwner::Alloc(GMEM_MOVEABLE, total);
    if (!copy) return false;
    {
        CGlobalLock bytes(copy.Get());
        if (!bytes) return false;
        std::memcpy(bytes.Get(), dib, total);
    }
    if (!OpenClipboardFor(owner)) return false;
    // Once given to the clipboard the block is the system's; a refusal leaves it ours.
    const bool given = EmptyClipboard() && SetClipboardData(CF_DIB, copy.Get()) != nullptr;
    if (given) copy.Release();
    CloseClipboard();
    return given;
}

CDibBlock DibFromDc(HDC hdc, int cx, int cy, int bits) {
    if (!hdc || cx <= 0 || cy <= 0 || !(bits == 4 || bits == 8 || bits == 16 || bits == 24)) return CDibBlock();
    BITMAPINFOHEADER header;
    DibInitHeader(&header, cx, cy, static_cast<WORD>(bits));
    DWORD total = 0;
    if (!DibTotalSizeChecked(&header, &total)) return CDibBlock();
    CDibBlock block(DibAlloc(total));
    CBitmapOwner picture = CompatibleBitmap(g_hdcScreen, cx, cy);
    CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
    if (!block || !picture || !work) return CDibBlock();
    {
        CSelectGuard inWork(work.Get(), picture.Get());
        BitBlt(work.Get(), 0, 0, cx, cy, hdc, 0, 0, SRCCOPY);
    }
    auto* info = static_cast<BITMAPINFO*>(DibLock(block.Get()));
    std::memcpy(info, &header, sizeof header);
    // On a palette display the colours of 4- and 8-bit images are those of the program's palette.
    CPaletteGuard palette(g_hdcScreen, g_bPaletteDevice ? g_hPalette.Get() : nullptr, TRUE);
    palette.Realize();
    const int lines = GetDIBits(g_hdcScreen, picture.Get(), 0, cy, DibBits(&info->bmiHeader), info, DIB_RGB_COLORS);
    palette.Restore();
    // GetDIBits may set a colour count of its own; the block holds the full table in any case.
    info->bmiHeader.biClrUsed = 0;
    DibUnlock(block.Get());
    return lines == cy ? std::move(block) : CDibBlock();
}
