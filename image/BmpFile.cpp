// Writing the current image as a BMP file.
#include "image/BmpFile.h"

#include "base/Messages.h"
#include "image/Globals.h"
#include "image/PackedDib.h"

#include <algorithm>
#include <vector>

BOOL WriteBmpFile(ExclusiveFile& file, const std::string& path) {
    if (!file.Open(path, ExclusiveFile::Mode::WriteTruncate) || !file.Seek(0)) {
        ShowMessage(MessageOwner::App, ("Unable to create " + path + ".").c_str(), "", MB_OK);
        return FALSE;
    }
    bool written = file.Write(&g_bmfHeader, sizeof g_bmfHeader);
    if (g_lpDib) {
        // g_dwDibSize describes the image at the depth last prepared; should the block at
        // g_lpDib be smaller (a conversion that could not grow), write what it holds and pad
        // with zeros rather than read past it.
        const DWORD blockSize = DibBlockSizeAt(g_lpDib);
        const DWORD fromBlock = blockSize ? std::min(blockSize, g_dwDibSize) : g_dwDibSize;
        written = written && file.Write(g_lpDib, fromBlock);
        if (written && fromBlock < g_dwDibSize) {
            const std::vector<BYTE> zeros(std::min<DWORD>(g_dwDibSize - fromBlock, 1u << 20));
            for (DWORD left = g_dwDibSize - fromBlock; written && left > 0;) {
                const DWORD chunk = std::min<DWORD>(left, static_cast<DWORD>(zeros.size()));
                written = file.Write(zeros.data(), chunk);
                left -= chunk;
            }
        }
    } else {
        ShowMessage(MessageOwner::MainWindow, "lpBI==NULL!", "", MB_OK);
    }
    file.Close();
    if (!written) {
        ShowMessage(MessageOwner::App, ("An error occurred while writing " + path + ".").c_str(),
                    "", MB_OK);
        return FALSE;
    }
    return TRUE;
}
