// Files of the end-to-end and target tests: a fresh folder per test, the bytes a program wrote
// (once it has stopped writing), and pictures decoded by an independent decoder (stb_image). A
// file's text is ReadWholeFile of UnixCommand.h, which the Unix commands need below this.
#pragma once

#include "tests/support/FileBytes.h"
#include "tests/support/TessaryDriver.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessary_e2e {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A 24-bit BMP of w x h with pixels from colourOf, as files of other programs are.
inline std::vector<unsigned char> Bmp24(int w, int h, COLORREF (*colourOf)(int, int)) {
    const unsigned row = ((w * 24 + 31) / 32) * 4;
    std::vector<unsigned char> out;
    auto put = [&](unsigned v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    put(54 + row * h, 4), put(0, 4), put(54, 4);
    put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(24, 2), put(0, 4), put(row * h, 4);
    put(0, 4), put(0, 4), put(0, 4), put(0, 4);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colourOf(x, y);
            put(GetBValue(c), 1), put(GetGValue(c), 1), put(GetRValue(c), 1);
        }
        put(0, static_cast<int>(row - 3 * w));
    }
    return out;
}

// A decoded picture, top row first, 3 bytes per pixel.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    COLORREF At(int x, int y) const {
        const unsigned char* p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
        return RGB(p[0], p[1], p[2]);
    }
};

inline bool Decode(const std::vector<unsigned char>& bytes, Picture* out) {
    int n = 0;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &out->w, &out->h, &n, 3);
    if (!pixels) return false;
    out->rgb.assign(pixels, pixels + 3 * out->w * out->h);
    stbi_image_free(pixels);
    return true;
}

// Every byte of the file, opened by its wide name (the path is UTF-8: any language).
inline std::vector<unsigned char> ReadWide(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* file = _wfopen(WideOf(path).c_str(), L"rb");
    if (!file) return bytes;
    unsigned char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

// Waits until the file (UTF-8 path) exists and holds as many bytes as it will (two equal sizes
// in a row).
inline std::vector<unsigned char> WaitFile(const std::string& path) {
    long last = -1;
    std::vector<unsigned char> bytes;
    WaitFor([&] {
        bytes = ReadWide(path);
        const bool stable = static_cast<long>(bytes.size()) == last && !bytes.empty();
        last = static_cast<long>(bytes.size());
        return stable;
    }, 15000);
    return bytes;
}

// A folder of its own for the running test, empty, under the program's folder; ends with "\".
inline std::string TestFolder(const char* area) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = ProgramFolder() + "\\" + area;
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += std::string("\\") + info->name();
    DeleteTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

}  // namespace tessary_e2e
