// The BMP reader on the platform's files: a position at 2 GiB or beyond (bfOffBits as large as a
// 32-bit field holds) is reached with the high word of the seek, past the end of the file, where
// reads give nothing and the pixels stay zero.
#include "base/ExclusiveFile.h"
#include "image/Dib.h"
#include "tests/unit/dib_fixtures.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A file of its own in the temporary folder, removed at the end.
class TempFile {
public:
    explicit TempFile(const std::vector<BYTE>& bytes) {
        char folder[MAX_PATH], name[MAX_PATH];
        GetTempPathA(sizeof folder, folder);
        GetTempFileNameA(folder, "dib", 0, name);
        m_path = name;
        HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
    ~TempFile() { DeleteFileA(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

TEST(DibFile, SeeksAtAndBeyondTwoGibibytesLandPastTheEnd) {
    std::vector<BYTE> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i + 1);
    TempFile file(bytes);
    ExclusiveFile f;
    ASSERT_TRUE(f.Open(file.Path(), ExclusiveFile::Mode::Read));
    for (uint64_t offset : {uint64_t{0x80000000u}, uint64_t{0xFFFFFFF0u}, uint64_t{0x100000010ull}}) {
        SCOPED_TRACE(offset);
        EXPECT_TRUE(f.Seek(offset));
        BYTE b = 0;
        EXPECT_EQ(f.Read(&b, 1), 0u) << "nothing past the end";
    }
    ASSERT_TRUE(f.Seek(5));
    BYTE b = 0;
    ASSERT_EQ(f.Read(&b, 1), 1u);
    EXPECT_EQ(b, 6);
}

TEST(DibFile, PixelsAtAnOffsetOfTwoGibibytesOrMoreReadAsZero) {
    for (DWORD offBits : {0x80000000u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(offBits);
        dibtest::BmpLayout layout;
        layout.width = 4;
        layout.height = 4;
        layout.bits = 8;
        std::vector<BYTE> bytes = dibtest::MakeBmp(layout);
        std::memcpy(&bytes[10], &offBits, 4);
        TempFile file(bytes);
        dibtest::MessageLog log;
        CDib dib;
        ASSERT_TRUE(dib.ReadAndValidate(file.Path()));
        EXPECT_TRUE(log.Texts().empty());
        DibHandle h = dib.LoadPacked(file.Path());
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(DibBlockSize(h), 40u + 1024u + 16u);
        const BYTE* p = static_cast<const BYTE*>(DibLock(h));
        EXPECT_EQ(std::vector<BYTE>(p + 40, p + 40 + 1024), std::vector<BYTE>(bytes.begin() + 54, bytes.begin() + 54 + 1024))
            << "the table comes from after the header";
        EXPECT_EQ(std::vector<BYTE>(p + 40 + 1024, p + 40 + 1024 + 16), std::vector<BYTE>(16, 0))
            << "the pixels are not taken from where the file happened to be";
        DibUnlock(h);
        DibFree(h);
    }
}

}  // namespace
