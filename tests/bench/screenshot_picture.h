// The screenshot-like 1920 x 1080 picture that the image writers' benchmarks share: a title
// bar, flat desktop bands, and a white window full of small glyphs in a few colours, as
// 8-bit palette indices with a fixed 256-colour table.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

constexpr int kScreenshotWidth = 1920;
constexpr int kScreenshotHeight = 1080;

// Palette indices, top row first.
inline std::vector<uint8_t> ScreenshotIndices() {
    std::vector<uint8_t> pixels(static_cast<size_t>(kScreenshotWidth) * kScreenshotHeight);
    for (int y = 0; y < kScreenshotHeight; ++y) {
        for (int x = 0; x < kScreenshotWidth; ++x) {
            uint8_t v = static_cast<uint8_t>(y < 24 ? 200 : (x / 300 + y / 200) % 6 + 10);
            if (x > 100 && x < kScreenshotWidth - 100 && y > 60 && y < kScreenshotHeight - 60) {
                v = 255;
                const int cx = x % 9, cy = y % 18;
                const uint32_t glyph = static_cast<uint32_t>(x / 9) * 2654435761u ^ static_cast<uint32_t>(y / 18) * 40503u;
                if (cy < 12 && cx < 7 && ((glyph >> (cx * 2 + cy)) & 1)) v = static_cast<uint8_t>(glyph % 4);
            }
            pixels[static_cast<size_t>(y) * kScreenshotWidth + x] = v;
        }
    }
    return pixels;
}

struct ScreenshotColour {
    uint8_t red, green, blue;
};

// Entry i of the picture's colour table.
inline ScreenshotColour ScreenshotPaletteEntry(int i) {
    return ScreenshotColour{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
}

}  // namespace bench
