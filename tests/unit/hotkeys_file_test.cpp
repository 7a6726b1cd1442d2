#include "hotkeys/HotKeys.h"

#include "base/ExclusiveFile.h"
#include "base/Messages.h"
#include "base/wintypes.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_messages;

int RecordMessage(const MessageRequest& request) {
    g_messages.push_back(request.text + "|" + request.caption);
    return IDOK;
}

class HotKeyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessary-hk-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "system");
        path_ = HotKeyFilePath(dir_.string());
        g_messages.clear();
        previous_ = SetMessageSink(RecordMessage);
    }
    void TearDown() override {
        SetMessageSink(previous_);
        fs::remove_all(dir_);
    }

    std::vector<unsigned char> Bytes() const { return testfiles::ReadBytes(path_); }
    void WriteBytes(const std::vector<unsigned char>& bytes) const { testfiles::WriteBytes(path_, bytes); }

    fs::path dir_;
    std::string path_;
    MessageSink previous_ = nullptr;
};

void ExpectDefaults(const HotKeys kinds[kHotKeyKinds]) {
    for (int kind = 1; kind <= kHotKeyKinds; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(0, std::memcmp(&kinds[kind - 1], &DefaultHotKeys(kind), sizeof(HotKeys)));
        EXPECT_EQ(3, kinds[kind - 1].m_nCount);
    }
}

void ExpectEmpty(const HotKeys kinds[kHotKeyKinds]) {
    for (int i = 0; i < kHotKeyKinds; ++i) EXPECT_EQ(0, kinds[i].m_nCount) << "kind " << i + 1;
}

// The program's start-up load as the program runs it: both steps, whatever the first gave.
// Returns which steps failed, in the order the program reports them.
std::vector<std::string> StartUpLoad(const std::string& path, HotKeys kinds[kHotKeyKinds]) {
    std::vector<std::string> failed;
    if (!FillEmptyHotKeyFile(path.c_str(), kinds)) failed.push_back("write");
    if (!LoadHotKeyRecords(path.c_str(), kinds)) failed.push_back("read");
    return failed;
}

}  // namespace

TEST(HotKeyRecords, LayoutAndDefaults) {
    HotKeys empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(0, empty.m_wKey[1]);
    EXPECT_EQ(0, empty.m_wKey[2]);
    EXPECT_EQ(0, empty.m_wFiller);

    const HotKeys& screen = DefaultHotKeys(HK_SCREEN);
    const unsigned char expected[12] = {0x11, 0, 0x10, 0, 0x7B, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(&screen, expected, sizeof expected));
    EXPECT_EQ(0x7A, DefaultHotKeys(HK_WINDOW).m_wKey[2]);
    EXPECT_EQ(0x78, DefaultHotKeys(HK_AREA).m_wKey[2]);
    EXPECT_EQ(0x79, DefaultHotKeys(HK_EDIT).m_wKey[2]);
    EXPECT_STREQ("CTRL+SHIFT+F9", DefaultHotKeyText(HK_AREA));
    EXPECT_EQ(36u, HotKeyRecordOffset(HK_EDIT));
    EXPECT_EQ(198u, HotKeyTextOffset(HK_EDIT));
    EXPECT_EQ(248u, kHotKeyFileSize);
}

TEST_F(HotKeyFileTest, PathEndsInSystemFolder) {
    EXPECT_EQ(dir_.string() + "/system/keydat.dat", path_);
}

TEST(HotKeyFilePath, IntoABufferOnlyWhenItFits) {
    const std::string tail = "/system/keydat.dat";
    struct Case {
        std::string dir;
        size_t size;
        bool fits;
    } cases[] = {
        {"/win", 64, true},
        {"", 64, true},                                // an unknown directory still gives the tail
        {"/win", 4 + tail.size() + 1, true},            // path and terminator exactly
        {"/win", 4 + tail.size(), false},               // no room for the terminator
        {std::string(300, 'd'), 260, false},            // longer than MAX_PATH
        {"/win", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.size());
        SCOPED_TRACE(c.size);
        std::vector<char> out(c.size + 1, 'x');  // one guard byte past the buffer
        EXPECT_EQ(c.fits, HotKeyFilePathInto(c.dir.c_str(), out.data(), c.size));
        if (c.fits) {
            EXPECT_EQ(HotKeyFilePath(c.dir), std::string(out.data()));
        } else if (c.size > 0) {
            EXPECT_EQ('\0', out[0]) << "an empty path, never a cut one";
        }
        EXPECT_EQ('x', out[c.size]) << "nothing written past the buffer";
    }
}

TEST_F(HotKeyFileTest, NoFileReaderCreatesDefaults) {
    HotKeys kinds[kHotKeyKinds];
    ReadHotKeyRecords(path_, kinds);
    ExpectDefaults(kinds);

    std::vector<unsigned char> bytes = Bytes();
    ASSERT_EQ(248u, bytes.size());
    EXPECT_EQ(0, std::memcmp(bytes.data() + 12, &DefaultHotKeys(HK_WINDOW), 12));
    EXPECT_STREQ("CTRL+SHIFT+F12", reinterpret_cast<const char*>(bytes.data() + 48));
    EXPECT_STREQ("CTRL+SHIFT+F10", reinterpret_cast<const char*>(bytes.data() + 198));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(HotKeyFileTest, NoFileStartUpLoadCreatesDefaults) {
    HotKeys kinds[kHotKeyKinds];
    EXPECT_TRUE(StartUpLoad(path_, kinds).empty());
    ExpectDefaults(kinds);
    EXPECT_EQ(248u, Bytes().size());
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(HotKeyFileTest, EmptyFileIsFilledOnlyByStartUpLoad) {
    WriteBytes({});
    HotKeys kinds[kHotKeyKinds];
    ReadHotKeyRecords(path_, kinds);
    ExpectEmpty(kinds);
    EXPECT_EQ(0u, Bytes().size()) << "the hook's reader must not write into an existing file";

    EXPECT_TRUE(StartUpLoad(path_, kinds).empty());
    ExpectDefaults(kinds);
    EXPECT_EQ(248u, Bytes().size());
    ReadHotKeyRecords(path_, kinds);
    ExpectDefaults(kinds);
}

TEST_F(HotKeyFileTest, ShortFileGivesOnlyWholeRecords) {
    std::vector<unsigned char> bytes(30, 0);
    HotKeys screen(0x41, 0, 0, 1), window(0x42, 0x43, 0, 2);
    std::memcpy(bytes.data(), &screen, 12);
    std::memcpy(bytes.data() + 12, &window, 12);
    std::memcpy(bytes.data() + 24, &window, 6);  // half a record
    WriteBytes(bytes);

    HotKeys kinds[kHotKeyKinds];
    ReadHotKeyRecords(path_, kinds);
    EXPECT_EQ(0, std::memcmp(&kinds[0], &screen, 12));
    EXPECT_EQ(0, std::memcmp(&kinds[1], &window, 12));
    EXPECT_EQ(0, kinds[2].m_nCount);
    EXPECT_EQ(0, kinds[3].m_nCount);

    EXPECT_TRUE(StartUpLoad(path_, kinds).empty());  // not empty: read as it is, never rewritten
    EXPECT_EQ(0, std::memcmp(&kinds[1], &window, 12));
    EXPECT_EQ(0, kinds[2].m_nCount);
    EXPECT_EQ(30u, Bytes().size());
}

TEST_F(HotKeyFileTest, CountsAndStaleKeysAreKeptAsStored) {
    HotKeys kinds[kHotKeyKinds];
    ReadHotKeyRecords(path_, kinds);  // creates the defaults
    ASSERT_TRUE(WriteHotKeyKind(path_, HK_WINDOW, HotKeys(0x11, 0x10, 0x7A, 0), "none"));
    ASSERT_TRUE(WriteHotKeyKind(path_, HK_AREA, HotKeys(0x11, 0x10, 0x78, 4), "four"));
    ASSERT_TRUE(WriteHotKeyKind(path_, HK_EDIT, HotKeys(0x70, 0x10, 0x79, 1), "F1"));

    ReadHotKeyRecords(path_, kinds);
    EXPECT_TRUE(kinds[1].IsEmpty());
    EXPECT_TRUE(kinds[2].IsEmpty());
    EXPECT_EQ(1, kinds[3].m_nCount);
    EXPECT_EQ(0x10, kinds[3].m_wKey[1]) << "stale keys beyond the count stay in the record";
}

TEST_F(HotKeyFileTest, WriteKindChangesOnlyItsRecordAndText) {
    HotKeys kinds[kHotKeyKinds];
    ReadHotKeyRecords(path_, kinds);
    std::vector<unsigned char> before = Bytes();

    std::string longText(60, 'K');
    ASSERT_TRUE(WriteHotKeyKind(path_, HK_AREA, HotKeys(0x11, 0x76, 0, 2), longText));
    std::vector<unsigned char> after = Bytes();
    ASSERT_EQ(248u, after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        bool inRecord = i >= 24 && i < 36;
        bool inText = i >= 148 && i < 198;
        if (!inRecord && !inText) {
            EXPECT_EQ(before[i], after[i]) << "byte " << i;
        }
    }
    std::string texts[kHotKeyKinds];
    ASSERT_TRUE(ReadHotKeyTexts(path_, texts));
    EXPECT_EQ("CTRL+SHIFT+F12", texts[0]);
    EXPECT_EQ(std::string(49, 'K'), texts[2]);
    EXPECT_EQ("CTRL+SHIFT+F10", texts[3]);

    EXPECT_FALSE(WriteHotKeyKind(path_, 5, HotKeys(), "x"));
    fs::remove(path_);
    EXPECT_FALSE(WriteHotKeyKind(path_, HK_AREA, HotKeys(), "x")) << "writing one kind never creates the file";
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(HotKeyFileTest, TextWithoutTerminatorStopsAtItsField) {
    std::vector<unsigned char> bytes(248, 0);
    std::memset(bytes.data() + 48, 'A', 50);
    std::memcpy(bytes.data() + 98, "NEXT", 5);
    std::memset(bytes.data() + 198, 'Z', 50);  // last field, up to the end of the file
    WriteBytes(bytes);
    std::string texts[kHotKeyKinds];
    ASSERT_TRUE(ReadHotKeyTexts(path_, texts));
    EXPECT_EQ(std::string(50, 'A'), texts[0]);
    EXPECT_EQ("NEXT", texts[1]);
    EXPECT_EQ("", texts[2]);
    EXPECT_EQ(std::string(50, 'Z'), texts[3]);
}

TEST_F(HotKeyFileTest, CollidingOpenFailsEveryAccess) {
    HotKeys kinds[kHotKeyKinds];
    ReadHotKeyRecords(path_, kinds);
    std::vector<unsigned char> before = Bytes();

    ExclusiveFile holder;
    ASSERT_TRUE(holder.Open(path_, ExclusiveFile::Mode::Read));

    ReadHotKeyRecords(path_, kinds);
    ExpectEmpty(kinds);

    for (int kind = 1; kind <= kHotKeyKinds; ++kind) kinds[kind - 1] = DefaultHotKeys(kind);
    EXPECT_EQ((std::vector<std::string>{"write", "read"}), StartUpLoad(path_, kinds));
    ExpectEmpty(kinds);  // the load starts from empty records, whatever the caller had

    std::string texts[kHotKeyKinds];
    EXPECT_FALSE(ReadHotKeyTexts(path_, texts));
    EXPECT_FALSE(WriteHotKeyKind(path_, HK_SCREEN, HotKeys(0x41, 0, 0, 1), "A"));

    holder.Close();
    EXPECT_EQ(before, Bytes());
    ReadHotKeyRecords(path_, kinds);
    ExpectDefaults(kinds);
}

TEST_F(HotKeyFileTest, StartUpReadFailureKeepsTheRecordsItHas) {
    HotKeys kinds[kHotKeyKinds];
    ASSERT_TRUE(FillEmptyHotKeyFile(path_.c_str(), kinds));  // a new file: the defaults
    ExpectDefaults(kinds);
    ExclusiveFile holder;
    ASSERT_TRUE(holder.Open(path_, ExclusiveFile::Mode::Read));
    EXPECT_FALSE(LoadHotKeyRecords(path_.c_str(), kinds));
    ExpectDefaults(kinds);  // the defaults just written go to Keytrap
}

TEST_F(HotKeyFileTest, MissingFolderGivesEmptyRecordsAndBothFailures) {
    fs::remove_all(dir_ / "system");
    HotKeys kinds[kHotKeyKinds];
    ReadHotKeyRecords(path_, kinds);
    ExpectEmpty(kinds);
    EXPECT_EQ((std::vector<std::string>{"write", "read"}), StartUpLoad(path_, kinds));
    ExpectEmpty(kinds);
    EXPECT_TRUE(g_messages.empty()) << "the portable load reports through its results only";
}
