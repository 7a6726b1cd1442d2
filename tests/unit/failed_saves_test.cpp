// Saves that fail: every writer (BMP, PNG, JPEG, the GIF job) on a disk that fills up half-way,
// made with a file-size limit in a child process (the limit is per process), and on a target
// that cannot be replaced. An existing file stays exactly as it was and nothing is left beside
// it; a write that succeeds replaces the old file whole, again with nothing beside it.
#include "base/ReplacingWrite.h"
#include "image/BmpFile.h"
#include "image/Gif.h"
#include "image/Jpeg.h"
#include "image/Png.h"
#include "image/SaveFile.h"
#include "tests/support/FileBytes.h"
#include "tests/unit/dib_fixtures.h"
#include "tests/unit/png_fixtures.h"

#include "stb_image.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

using pngtest::Bytes;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

const int kSide = 300;  // noise of 300 x 300: far above the limit below in every format
const rlim_t kLimit = 4096;

// A folder of the test's own, removed with all it holds.
class Folder {
public:
    Folder() {
        char name[] = "/tmp/tessary_failed_saves_XXXXXX";
        m_path = mkdtemp(name);
    }
    ~Folder() { std::filesystem::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) names.insert(entry.path().filename());
        return names;
    }

private:
    std::string m_path;
};

bool WriteBmp(const std::string& path) {
    const Bytes dib = pngtest::MakeDib(kSide, kSide, 24);
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfSize = static_cast<DWORD>(14 + dib.size());
    header.bfOffBits = 54;
    ExclusiveFile file;
    return WriteBmpDib(file, path, header, reinterpret_cast<const BITMAPINFO*>(dib.data()),
                       static_cast<DWORD>(dib.size())) == BmpWriteResult::Written;
}

bool WritePng(const std::string& path) {
    const Bytes dib = pngtest::MakeDib(kSide, kSide, 24);
    const SaveWriteResult result = WritePngPicture(reinterpret_cast<const BITMAPINFO*>(dib.data()), static_cast<DWORD>(dib.size()), path);
    TellPngFailure(result, path, nullptr);
    return result.Written();
}

bool WriteJpeg(const std::string& path) {
    const Bytes dib = pngtest::MakeDib(kSide, kSide, 24);
    const SaveWriteResult result = WriteJpegPicture(reinterpret_cast<const BITMAPINFO*>(dib.data()), static_cast<DWORD>(dib.size()), path);
    TellJpegFailure(result, path, nullptr);
    return result.Written();
}

bool WriteGif(const std::string& path) {
    GifJobData data;
    data.name = path;
    data.width = data.height = kSide;
    uint32_t state = 12345;
    for (int i = 0; i < kSide * kSide; ++i) {
        state = state * 1664525u + 1013904223u;
        data.pixels.push_back(static_cast<unsigned char>(state >> 24));
    }
    for (int i = 0; i < 256; ++i) data.red[i] = data.green[i] = data.blue[i] = i;
    return WriteGifJob(data) == GIF_RESULT_OK;
}

struct Writer {
    const char* name;  // the file's name in the folder
    bool (*write)(const std::string& path);
};
const Writer kWriters[] = {
    {"shot.bmp", WriteBmp}, {"shot.png", WritePng}, {"shot.jpg", WriteJpeg}, {"shot.gif", WriteGif}};

const Bytes kOldFile = {'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};

// In a child: the writer with the file-size limit, as a disk that fills up; exit code 0 when it
// said it failed (and showed what it shows, which the sink takes).
[[noreturn]] void WriteOnAFullDisk(const Writer& writer, const std::string& path) {
    dibtest::MessageLog log;
    std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = kLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::_Exit(writer.write(path) ? 1 : 0);
}

TEST(FailedSaveDeathTest, ADiskThatFillsUpLeavesTheOldFileAndNothingBeside) {
    for (const Writer& writer : kWriters) {
        for (bool oldFile : {true, false}) {
            SCOPED_TRACE(testing::Message() << writer.name << (oldFile ? " over an old file" : " as a new file"));
            Folder folder;
            const std::string path = folder / writer.name;
            if (oldFile) WriteBytes(path, kOldFile);
            EXPECT_EXIT(WriteOnAFullDisk(writer, path), testing::ExitedWithCode(0), "") << "the write failed";
            if (oldFile) {
                EXPECT_EQ(kOldFile, ReadBytes(path)) << "the old file is as it was";
                EXPECT_EQ(std::set<std::string>{writer.name}, folder.Names()) << "nothing beside it";
            } else {
                EXPECT_TRUE(folder.Names().empty()) << "no file that looks saved";
            }
        }
    }
}

TEST(FailedSave, AWholeWriteReplacesTheOldFileAndLeavesNothingBeside) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        Folder folder;
        const std::string path = folder / writer.name;
        WriteBytes(path, kOldFile);
        dibtest::MessageLog log;
        ASSERT_TRUE(writer.write(path));
        EXPECT_TRUE(log.Texts().empty());
        const Bytes bytes = ReadBytes(path);
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 3);
        EXPECT_NE(nullptr, pixels) << "the new file, whole";
        stbi_image_free(pixels);
        EXPECT_EQ(kSide, w);
        EXPECT_EQ(kSide, h);
        EXPECT_EQ(std::set<std::string>{writer.name}, folder.Names());
    }
}

// A target that cannot be replaced (here a folder of that name, with a file in it): the writer
// fails as for a file that cannot be created, and the written copy does not stay behind.
TEST(FailedSave, ATargetThatCannotBeReplacedIsKeptAndNothingIsLeftBeside) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        Folder folder;
        const std::string path = folder / writer.name;
        ASSERT_EQ(0, mkdir(path.c_str(), 0755));
        WriteBytes(path + "/inside", kOldFile);
        dibtest::MessageLog log;
        EXPECT_FALSE(writer.write(path));
        EXPECT_EQ(kOldFile, ReadBytes(path + "/inside"));
        EXPECT_EQ(std::set<std::string>{writer.name}, folder.Names());
    }
}

// A name as long as a folder takes (255 bytes here): the temporary name after it would be too
// long, so the write takes a short one, and the file is saved as under any other name.
TEST(FailedSave, ANameAsLongAsAFolderTakesIsSavedWholeOverTheOldFile) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        Folder folder;
        const std::string name = std::string(255 - 8, 'a') + writer.name;  // "shot.xxx": 8 bytes
        const std::string path = folder / name;
        WriteBytes(path, kOldFile);
        dibtest::MessageLog log;
        EXPECT_TRUE(writer.write(path));
        EXPECT_TRUE(log.Texts().empty());
        const Bytes bytes = ReadBytes(path);
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 3);
        EXPECT_NE(nullptr, pixels) << "the new file, whole";
        stbi_image_free(pixels);
        EXPECT_EQ(std::set<std::string>{name}, folder.Names()) << "nothing beside it";
    }
}

TEST(ReplacingWrite, ADeviceIsWrittenInPlaceNeverReplaced) {
    struct stat before {};
    ASSERT_EQ(0, stat("/dev/null", &before));
    ReplacingWrite replacing("/dev/null");
    ASSERT_TRUE(replacing.Begin());
    EXPECT_EQ("/dev/null", replacing.WritePath());
    EXPECT_TRUE(replacing.Commit());
    struct stat after {};
    ASSERT_EQ(0, stat("/dev/null", &after));
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// Two writes of one target at once (a leftover of an earlier run is the same case): each has a
// file of its own, and one that gives up leaves the other's alone.
TEST(ReplacingWrite, TwoWritesOfOneTargetEachHaveAFileOfTheirOwn) {
    Folder folder;
    const std::string target = folder / "shot.png";
    ReplacingWrite first(target);
    ASSERT_TRUE(first.Begin());
    WriteBytes(first.WritePath(), kOldFile);
    {
        ReplacingWrite second(target);
        ASSERT_TRUE(second.Begin());
        EXPECT_NE(first.WritePath(), second.WritePath());
        EXPECT_EQ(2u, folder.Names().size());
    }
    EXPECT_EQ(kOldFile, ReadBytes(first.WritePath()));
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(kOldFile, ReadBytes(target));
    EXPECT_EQ(std::set<std::string>{"shot.png"}, folder.Names());
}

}  // namespace
