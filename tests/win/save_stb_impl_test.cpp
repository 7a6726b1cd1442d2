// The one translation unit of the target tests that compiles stb_image's implementation (the
// independent decoder of the files the program writes).
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

#include <gtest/gtest.h>

TEST(SaveStbImage, RefusesBytesThatAreNoImage) {
    const unsigned char junk[] = {'G', 'I', 'F', '8', '7', 'a', 0, 0};
    int w = 0, h = 0, n = 0;
    EXPECT_EQ(nullptr, stbi_load_from_memory(junk, sizeof junk, &w, &h, &n, 3));
}
