// Packed images of every depth and PNG helpers for the PNG writer and reader tests: an
// asymmetric picture (odd width, no two rows alike), its colours as a viewer sees them, and
// decoding through libpng's own simplified reader.
#pragma once

#include "base/wintypes.h"
#include "image/PackedDib.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pngtest {

using Bytes = std::vector<uint8_t>;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline RGBQUAD Entry(int i) {
    return RGBQUAD{static_cast<BYTE>(255 - i * 13 % 256), static_cast<BYTE>(i * 29 % 256),
                   static_cast<BYTE>(i * 7 % 256), 0};
}

// Sample of pixel (x, y), counted from the top: an index for palette depths, a value per
// channel otherwise.
inline unsigned Sample(int x, int y, int bits) {
    const unsigned v = static_cast<unsigned>(x * 5 + y * 11 + (x * y) % 7);
    switch (bits) {
    case 1: return (x + y / 2) % 2;
    case 4: return v % 16;
    case 8: return v % 256;
    case 16: return v * 977 % 0x8000;
    default: return v * 2654435761u;
    }
}

// A packed image of width x height at bits (1, 4, 8, 16, 24, 32), rows bottom-up (top-down
// when topDown), every padding byte set to padding; palette depths get their full table.
inline Bytes MakeDib(int width, int height, int bits, uint8_t padding = 0xA5, bool topDown = false) {
    BITMAPINFOHEADER header;
    DibInitHeader(&header, width, topDown ? -height : height, static_cast<WORD>(bits));
    const int colors = bits <= 8 ? 1 << bits : 0;
    const DWORD rowBytes = DibRowBytes(width, static_cast<WORD>(bits));
    Bytes dib(sizeof header + colors * 4 + static_cast<size_t>(rowBytes) * height, padding);
    std::memcpy(dib.data(), &header, sizeof header);
    for (int i = 0; i < colors; ++i) {
        const RGBQUAD q = Entry(i);
        std::memcpy(&dib[sizeof header + i * 4], &q, 4);
    }
    uint8_t* bitsStart = dib.data() + sizeof header + colors * 4;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitsStart + static_cast<size_t>(topDown ? y : height - 1 - y) * rowBytes;
        if (bits < 8) std::memset(row, 0, (width * bits + 7) / 8);
        for (int x = 0; x < width; ++x) {
            const unsigned s = Sample(x, y, bits);
            switch (bits) {
            case 1: row[x / 8] |= static_cast<uint8_t>(s << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<uint8_t>(x % 2 ? s : s << 4); break;
            case 8: row[x] = static_cast<uint8_t>(s); break;
            case 16: row[2 * x] = static_cast<uint8_t>(s); row[2 * x + 1] = static_cast<uint8_t>(s >> 8); break;
            case 24: std::memcpy(&row[3 * x], &s, 3); break;
            case 32: std::memcpy(&row[4 * x], &s, 4); break;
            }
        }
    }
    return dib;
}

// The colour a viewer shows for pixel (x, y) of MakeDib's picture.
inline Rgb ColourAt(int x, int y, int bits) {
    const unsigned s = Sample(x, y, bits);
    if (bits <= 8) {
        const RGBQUAD q = Entry(static_cast<int>(s));
        return {q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
    if (bits == 16) {
        const int r = (s >> 10) & 31, g = (s >> 5) & 31, b = s & 31;
        return {(r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2)};
    }
    return {static_cast<int>((s >> 16) & 255), static_cast<int>((s >> 8) & 255), static_cast<int>(s & 255)};
}

inline const BITMAPINFOHEADER* Header(const Bytes& dib) {
    return reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
}

// A PNG decoded by libpng's simplified reader into 8-bit RGB, top row first.
struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
    Bytes rgb;
    Rgb At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

inline Decoded DecodeWithLibpng(const Bytes& png) {
    Decoded d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return d;
    image.format = PNG_FORMAT_RGB;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return d;
    }
    d.ok = true;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

// The IHDR fields of a PNG: width, height, bit depth, colour type, interlace.
struct Ihdr {
    uint32_t width = 0, height = 0;
    int depth = -1, type = -1, interlace = -1;
};
inline Ihdr ReadIhdr(const Bytes& png) {
    Ihdr h;
    if (png.size() < 33) return h;
    auto be32 = [&](size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
    };
    h.width = be32(16);
    h.height = be32(20);
    h.depth = png[24];
    h.type = png[25];
    h.interlace = png[28];
    return h;
}

}  // namespace pngtest
