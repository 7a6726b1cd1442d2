// The one translation unit that compiles stb_image's implementation for the host tests.
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(StbImage, DecodesABottomUpBitmapInMemory) {
    // 2 x 2, 24 bits: bottom row blue, green; top row red, white; rows padded to 8 bytes.
    const uint8_t bmp[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                 // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header
        16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        255, 0, 0, 0, 255, 0, 0, 0,                                     // bottom row (B, G, R)
        0, 0, 255, 255, 255, 255, 0, 0,                                 // top row
    };
    int w = 0, h = 0, n = 0;
    uint8_t* rgb = stbi_load_from_memory(bmp, sizeof bmp, &w, &h, &n, 3);
    ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    const uint8_t expected[] = {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0};  // top row first
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rgb[i], expected[i]) << "byte " << i;
    stbi_image_free(rgb);
}

}  // namespace
