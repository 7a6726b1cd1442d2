// Loading a BMP file when the heap cannot give the block its full size: the load fails without
// leaving the reader's header pointer on the block it has just freed (run under ASan, a read
// through such a pointer is reported as a use after free).
#include "image/Dib.h"
#include "image/PackedDib.h"
#include "tests/unit/dib_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using dibtest::BmpLayout;
using dibtest::MakeBmp;
using dibtest::MessageLog;

// Blocks above the limit are refused while it lives.
class HostSizeLimit {
public:
    explicit HostSizeLimit(DWORD maxBytes) { DibSetHostSizeLimit(maxBytes); }
    ~HostSizeLimit() { DibSetHostSizeLimit(0); }
};

// What a caller reads when the load says no image: nothing, or a header that is still held.
void ExpectNoDanglingHeader(const CDib& dib) {
    if (!dib.m_lpBI) return;
    EXPECT_NE(0u, DibBlockSizeAt(dib.m_lpBI)) << "m_lpBI points at a block that is still alive";
    EXPECT_EQ(40u, dib.m_lpBI->bmiHeader.biSize);  // ASan reports the read if the block is gone
}

struct Case {
    const char* name;
    BmpLayout layout;
};

TEST(DibLoadFailure, ABlockThatCannotGrowLeavesNoPointerToTheFreedHeader) {
    BmpLayout wide;
    wide.width = 200;
    wide.height = 100;  // 60000 pixel bytes at 24 bits
    BmpLayout palette = wide;
    palette.bits = 8;  // header and 256-entry table fit below the limit, the pixels do not
    BmpLayout bare = wide;
    bare.fileHeader = false;
    const Case cases[] = {{"24 bits", wide}, {"8 bits with a table", palette}, {"no file header", bare}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> bytes = MakeBmp(c.layout);
        MessageLog log;
        const long blocks = DibLiveBlocks();
        {
            CDib dib;
            {
                // A first load that succeeds leaves m_lpBI on a header, as a caller may have it.
                CDibMemorySource source(bytes.data(), bytes.size());
                DibHandle loaded = dib.LoadPacked(source);
                ASSERT_NE(nullptr, loaded);
                DibFree(loaded);
            }
            HostSizeLimit limit(4096);
            CDibMemorySource source(bytes.data(), bytes.size());
            EXPECT_EQ(nullptr, dib.LoadPacked(source));
            EXPECT_EQ(nullptr, dib.m_lpBI) << "no image, no header";
            ExpectNoDanglingHeader(dib);
        }
        EXPECT_EQ(blocks, DibLiveBlocks()) << "the header block is freed once";
    }
}

// The same through a file: the check and the full load of the open path, where the header block
// of the check is still held when the full load fails.
TEST(DibLoadFailure, ValidatedFileWhoseFullLoadCannotGrowHasNoDanglingHeader) {
    BmpLayout layout;
    layout.width = 300;
    layout.height = 50;
    const std::vector<BYTE> bytes = MakeBmp(layout);
    char folder[] = "/tmp/dibfailXXXXXX";
    const std::string dir = mkdtemp(folder);
    const std::string path = dir + "/image.bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    MessageLog log;
    const long blocks = DibLiveBlocks();
    {
        CDib dib;
        HostSizeLimit limit(4096);
        EXPECT_TRUE(dib.ReadAndValidate(path)) << "the header alone fits";
        EXPECT_EQ(nullptr, dib.m_hDIBFull) << "the whole image does not";
        ExpectNoDanglingHeader(dib);
        EXPECT_EQ(nullptr, dib.LoadPacked(path));
        EXPECT_EQ(nullptr, dib.m_lpBI);
        ExpectNoDanglingHeader(dib);
    }
    EXPECT_EQ(blocks, DibLiveBlocks());
    std::remove(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace
