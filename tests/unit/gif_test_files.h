// What the GIF tests encode, and the files they write and read back.
#pragma once

#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace gif_test {

using Bytes = std::vector<uint8_t>;

struct Picture {
    int width = 0;
    int height = 0;
    Bytes pixels;  // palette indices, top row first
};

// The encoder reads pixels through a plain function: it serves this picture.
inline const Picture* g_picture = nullptr;
inline int ReadPixel(int x, int y) { return g_picture->pixels[static_cast<size_t>(y) * g_picture->width + x]; }

// Per process, so that test programs of several build folders can run at once.
inline std::string TempPath(const std::string& name) {
    return testing::TempDir() + "tessary_" + std::to_string(getpid()) + "_" + name;
}

using testfiles::ReadBytes;

}  // namespace gif_test
