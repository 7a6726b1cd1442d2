// Another program, as a user's paint program would be: reads CF_DIB from the clipboard and
// writes it, behind a 14-byte BMP file header, to the file named on its command line. Given a
// clipboard sequence number as well, it first waits (up to 10 s) for the clipboard to change
// from it and hold CF_DIB.
// Exit codes: 0 written, 2 no (new) CF_DIB on the clipboard, 3 the clipboard could not be opened,
// 4 the file could not be written, 1 bad use.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 1;
    if (argc == 3) {
        const DWORD before = std::strtoul(argv[2], nullptr, 10);
        const DWORD start = GetTickCount();
        while (GetClipboardSequenceNumber() == before || !IsClipboardFormatAvailable(CF_DIB)) {
            if (GetTickCount() - start > 10000) return 2;
            Sleep(20);
        }
    }
    if (!OpenClipboard(nullptr)) return 3;
    HANDLE data = IsClipboardFormatAvailable(CF_DIB) ? GetClipboardData(CF_DIB) : nullptr;
    const void* dib = data ? GlobalLock(data) : nullptr;
    int result = 2;
    if (dib) {
        const SIZE_T size = GlobalSize(data);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(dib);
        DWORD colours = header->biClrUsed ? header->biClrUsed : header->biBitCount <= 8 ? 1u << header->biBitCount : 0;
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfSize = static_cast<DWORD>(sizeof file + size);
        file.bfOffBits = static_cast<DWORD>(sizeof file + header->biSize + colours * 4);
        std::FILE* out = std::fopen(argv[1], "wb");
        result = out && std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(dib, 1, size, out) == size ? 0 : 4;
        if (out && std::fclose(out) != 0) result = 4;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return result;
}
