// A file's bytes, read whole or written whole: the one pair of file helpers of every test layer
// (standard library only, so the host tests use it too).
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testfiles {

// Every byte of the file; none when it cannot be opened.
inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file made anew with exactly these bytes.
inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testfiles
