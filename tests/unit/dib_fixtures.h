// Small BMP files built in memory for the reader and writer tests, and a message recorder.
#pragma once

#include "base/Messages.h"
#include "base/wintypes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dibtest {

struct BmpLayout {
    LONG width = 3;
    LONG height = 2;
    WORD bits = 24;
    DWORD headerSize = 40;
    DWORD compression = 0;
    DWORD clrUsed = 0;
    DWORD sizeImage = 0;         // written as it stands (0: the reader computes it)
    int tableEntries = -1;       // entries in the file; -1: as the colour count rule says
    bool fileHeader = true;
    DWORD gap = 0;               // bytes between the table and the pixels (bfOffBits counts them)
    int64_t pixelBytes = -1;     // pixel bytes in the file; -1: row bytes x height
    size_t truncateTo = SIZE_MAX;
};

inline DWORD RowBytesOf(LONG width, WORD bits) {
    return static_cast<DWORD>(((static_cast<int64_t>(width) * bits + 31) / 32) * 4);
}

// Pixel byte i of a file: an asymmetric pattern (no two rows alike, padding included).
inline BYTE PixelByte(size_t i) { return static_cast<BYTE>((i * 37 + (i / 7) * 11 + 5) & 0xFF); }
inline RGBQUAD TableEntry(int i) {
    return RGBQUAD{static_cast<BYTE>(i * 3 + 1), static_cast<BYTE>(i * 5 + 2),
                   static_cast<BYTE>(255 - i), 0};
}

inline int ColorsByRule(const BmpLayout& s) {
    if (s.clrUsed & 0xFFFF) return static_cast<int>(s.clrUsed & 0xFFFF);
    return s.bits == 1 ? 2 : s.bits == 4 ? 16 : s.bits == 8 ? 256 : 0;
}

inline std::vector<BYTE> MakeBmp(const BmpLayout& s) {
    const int entries = s.tableEntries >= 0 ? s.tableEntries : ColorsByRule(s);
    const size_t pixels = s.pixelBytes >= 0
                              ? static_cast<size_t>(s.pixelBytes)
                              : static_cast<size_t>(RowBytesOf(s.width, s.bits)) *
                                    static_cast<size_t>(s.height > 0 ? s.height : 0);
    std::vector<BYTE> out;
    auto put = [&out](const void* p, size_t n) {
        const BYTE* b = static_cast<const BYTE*>(p);
        out.insert(out.end(), b, b + n);
    };
    const DWORD offBits = 14 + 40 + entries * 4 + s.gap;
    if (s.fileHeader) {
        BITMAPFILEHEADER fh = {};
        fh.bfType = 0x4D42;
        fh.bfSize = static_cast<DWORD>(offBits + pixels);
        fh.bfOffBits = offBits;
        put(&fh, sizeof fh);
    }
    BITMAPINFOHEADER ih = {};
    ih.biSize = s.headerSize;
    ih.biWidth = s.width;
    ih.biHeight = s.height;
    ih.biPlanes = 1;
    ih.biBitCount = s.bits;
    ih.biCompression = s.compression;
    ih.biSizeImage = s.sizeImage;
    ih.biClrUsed = s.clrUsed;
    put(&ih, sizeof ih);
    for (int i = 0; i < entries; ++i) {
        RGBQUAD q = TableEntry(i);
        put(&q, sizeof q);
    }
    out.insert(out.end(), s.gap, 0xEE);
    for (size_t i = 0; i < pixels; ++i) out.push_back(PixelByte(i));
    if (out.size() > s.truncateTo) out.resize(s.truncateTo);
    return out;
}

// Records every message box; answers IDOK.
struct MessageLog {
    static std::vector<MessageRequest>& Entries() {
        static std::vector<MessageRequest> entries;
        return entries;
    }
    static int Sink(const MessageRequest& request) {
        Entries().push_back(request);
        return IDOK;
    }
    MessageLog() : m_previous(SetMessageSink(&Sink)) { Entries().clear(); }
    ~MessageLog() { SetMessageSink(m_previous); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const MessageRequest& r : Entries()) texts.push_back(r.text);
        return texts;
    }

private:
    MessageSink m_previous;
};

}  // namespace dibtest
