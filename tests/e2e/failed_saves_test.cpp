// Saves that fail, driven as a user drives them. A disk of its own for the test (a small tmpfs,
// mounted for it) holds a folder named outside the code page with the files of an earlier save
// and is then filled to the last page: Save File of every type over those files and CTRL+S into
// that folder each tell the user, leave the old files exactly as they were and no new file, and
// Quit still asks to save. CTRL+S with the last Save's folder gone, or stored as a relative
// folder, saves in the Pictures folder.
#include "tests/support/PatternSession.h"
#include "tests/support/QuickSaves.h"
#include "tests/support/UnixCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;
using namespace tessary_e2e::pattern_session;

const char kFolderName[] = u8"Снимки 写真 😀";
const std::vector<unsigned char> kOldBytes = {'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 's', 'a', 'v', 'e'};

bool PaletteDisplay() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits < 16;
}

// The names a folder holds (UTF-8).
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(WideOf(folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = Utf8Of(found.cFileName);
        if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

bool WriteWideFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    HANDLE file = CreateFileW(WideOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size();
    return CloseHandle(file) && whole;
}

void StoreSaveFolder(const std::string& folder, DWORD type) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tessary", 0, nullptr, 0, KEY_SET_VALUE,
                                             nullptr, &key, nullptr));
    const std::wstring wide = WideOf(folder);
    RegSetValueExW(key, L"SaveFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(key, L"SaveType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof type);
    RegCloseKey(key);
}

// Quit asks "Save Capture Before Exiting?" (answered Cancel), or not at all; the program ends.
void ExpectQuitAsks(TessaryProcess& app, bool asks) {
    ASSERT_TRUE(ClickButton(app, IDCANCEL));
    if (asks) {
        EXPECT_EQ("Save Capture Before Exiting?", AnswerBox(app, "Save?", IDCANCEL));
    } else {
        EXPECT_TRUE(app.Exited(15000)) << "quit without a question";
    }
    EXPECT_TRUE(app.Exited(15000));
}

// ---- A full disk ----

class FullDiskE2e : public PatternSession {
protected:
    void SetUp() override {
        m_mount = "/tmp/tessary_full_disk_" + std::to_string(GetCurrentProcessId());
        // 1 MiB: room for the old files, then filled. Mounting needs root (or sudo without a
        // password); a machine that gives neither skips the test.
        const std::string size = "size=1m";
        if (RunUnixScript("mkdir -p '" + m_mount + "' && (mount -t tmpfs -o " + size + " tmpfs '" + m_mount +
                          "' 2>/dev/null || sudo -n mount -t tmpfs -o " + size + " tmpfs '" + m_mount +
                          "' 2>/dev/null)") != 0) {
            RunUnixScript("rmdir '" + m_mount + "'");
            m_mount.clear();
            GTEST_SKIP() << "a small disk of the test's own needs the right to mount a tmpfs";
        }
        m_mounted = true;
        const std::string root = DosPathOf(m_mount);
        ASSERT_FALSE(root.empty());
        m_folder = root + "\\" + kFolderName + "\\";
        ASSERT_TRUE(CreateDirectoryW(WideOf(m_folder).c_str(), nullptr));
        DeleteQuickSaves(PicturesFolder());
    }

    void TearDown() override {
        PatternSession::TearDown();
        if (m_mounted)
            RunUnixScript("umount -l '" + m_mount + "' 2>/dev/null || sudo -n umount -l '" + m_mount + "'; rmdir '" +
                          m_mount + "'");
        DeleteQuickSaves(PicturesFolder());
    }

    // Fills the disk to its last page: a new file then takes no byte.
    void FillDisk() {
        RunUnixScript("dd if=/dev/zero of='" + m_mount + "/filler' bs=4096 2>/dev/null; sync");
        ASSERT_FALSE(WriteWideFile(m_folder + "probe", {1})) << "the disk is full";
        DeleteFileW(WideOf(m_folder + "probe").c_str());
    }

    std::string m_mount;
    bool m_mounted = false;
    std::string m_folder;  // on the small disk, ends with '\'
};

// Save File of every type over the files of an earlier save: each save tells what went wrong,
// each old file stays as it was, nothing is left beside them, and Quit still asks.
TEST_F(FullDiskE2e, SavesOverOldFilesTellTheUserKeepTheFilesAndQuitStillAsks) {
    struct Case {
        int type;  // 1 BMP, 2 JPEG, 3 GIF, 4 PNG
        const char* ext;
        const char* caption;
        const char* text;  // null: "An error occurred while writing PATH."
    } cases[] = {
        {1, ".bmp", kMainWindowCaption, nullptr},
        {4, ".png", kMainWindowCaption, nullptr},
        {2, ".jpg", "JPEG Library Error", "Output file write error --- out of disk space?"},
        {3, ".gif", kMainWindowCaption, nullptr},  // last: it moves the depth to 8 bits, where JPEG is refused
    };
    std::set<std::string> olds;
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWideFile(m_folder + "old" + c.ext, kOldBytes));
        olds.insert(std::string("old") + c.ext);
    }
    ASSERT_NO_FATAL_FAILURE(FillDisk());
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());

    for (Case c : cases) {
        SCOPED_TRACE(c.ext);
        if (c.type == 2 && PaletteDisplay()) {  // refused there before anything is written
            c.caption = "Color Error";
            c.text = "Color depth must be  at least 16 bit for JPG!\n\n     The image must be saved as a BMP";
        }
        const std::string path = m_folder + "old" + c.ext;
        ASSERT_NO_FATAL_FAILURE(Save(c.type, m_folder + "old"));
        EXPECT_EQ(c.text ? std::string(c.text) : "An error occurred while writing " + path + ".",
                  AnswerBox(app_, c.caption, IDOK));
        EXPECT_EQ(kOldBytes, ReadWide(path)) << "the old file is as it was";
    }
    EXPECT_EQ(olds, NamesIn(m_folder)) << "nothing beside the old files";
    ASSERT_NO_FATAL_FAILURE(ExpectQuitAsks(app_, true));
}

// CTRL+S into the last Save's folder on the full disk: told, no file, and Quit still asks.
TEST_F(FullDiskE2e, AQuickSaveThatFailsLeavesNoFileAndQuitStillAsks) {
    ASSERT_NO_FATAL_FAILURE(StoreSaveFolder(m_folder.substr(0, m_folder.size() - 1), 4));
    ASSERT_NO_FATAL_FAILURE(FillDisk());
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());
    ASSERT_TRUE(app_.Foreground());
    PressCombination({VK_CONTROL, 'S'});
    const std::string text = AnswerBox(app_, kMainWindowCaption, IDOK);
    const std::string start = "An error occurred while writing " + m_folder + "Tessary ";
    EXPECT_EQ(start, text.substr(0, start.size())) << text;
    EXPECT_EQ(".png.", text.substr(text.size() - 5)) << text;
    EXPECT_TRUE(NamesIn(m_folder).empty()) << "no file";
    EXPECT_TRUE(QuickSaves(PicturesFolder(), ".png").empty()) << "nor one in Pictures";
    ASSERT_NO_FATAL_FAILURE(ExpectQuitAsks(app_, true));
}

// ---- The last Save's folder ----

class QuickSaveFolderE2e : public PatternSession {
protected:
    void SetUp() override { DeleteQuickSaves(PicturesFolder()); }
    void TearDown() override {
        PatternSession::TearDown();
        DeleteQuickSaves(PicturesFolder());
    }
};

// A folder that has gone since the last Save, and a relative folder in the stored settings
// (which would be taken from the current folder: Tessary's own here, the system folder for a
// start at sign-in): CTRL+S saves in the Pictures folder, and Quit asks nothing.
TEST_F(QuickSaveFolderE2e, AFolderThatHasGoneOrIsRelativeGivesThePicturesFolder) {
    const std::string relative = "relative_quick_saves";
    const std::string besideProgram = ProgramFolder() + "\\" + relative;
    DeleteTree(besideProgram);
    ASSERT_TRUE(CreateDirectoryA(besideProgram.c_str(), nullptr));  // where a relative folder would lead
    const struct {
        const char* what;
        std::string stored;
        bool removed;  // there at the start, removed before CTRL+S
    } cases[] = {
        {"a folder that has gone", TestFolder("quick_save_folder") + "gone", true},
        {"a relative folder", relative, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.removed) {
            ASSERT_TRUE(CreateDirectoryA(c.stored.c_str(), nullptr));
        }
        ASSERT_NO_FATAL_FAILURE(StoreSaveFolder(c.stored, 4));
        ASSERT_NO_FATAL_FAILURE(StartWithPattern());
        ASSERT_NO_FATAL_FAILURE(CapturePattern());
        if (c.removed) {
            ASSERT_TRUE(RemoveDirectoryA(c.stored.c_str()));
        }
        ASSERT_TRUE(app_.Foreground());
        PressCombination({VK_CONTROL, 'S'});
        std::set<std::string> saved;
        WaitFor([&] { return !(saved = QuickSaves(PicturesFolder(), ".png")).empty(); }, 15000);
        ASSERT_EQ(1u, saved.size()) << "one file in Pictures";
        Picture picture;
        ASSERT_TRUE(Decode(WaitFile(PicturesFolder() + "\\" + *saved.begin()), &picture));
        EXPECT_EQ(kPatternW, picture.w);
        EXPECT_TRUE(NamesIn(besideProgram + "\\").empty()) << "nothing in the folder beside the program";
        ASSERT_NO_FATAL_FAILURE(ExpectQuitAsks(app_, false));
        app_.Stop();
        DeleteQuickSaves(PicturesFolder());
    }
    DeleteTree(besideProgram);
}

// ---- Targets the temporary file must not trip on ----

class HostileTargetE2e : public PatternSession {};

// Through the Save dialog: a read-only file of the name is refused and kept as it was (Wine's
// rename would replace it), and a name as long as a folder takes is saved over its old file
// (a temporary name after it would be too long). Nothing is left beside them. The folder is a
// short one: Wine's file dialog takes no typed path past 260 characters.
TEST_F(HostileTargetE2e, AReadOnlyFileIsKeptAndANameAsLongAsAFolderTakesIsSaved) {
    const std::string folder = "C:\\tl\\";
    DeleteTree(folder);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string readOnly = folder + u8"только-чтение.bmp";
    const std::string longName(255 - 4, 'n');
    const std::string longFile = "\\\\?\\" + folder + longName + ".png";  // past the classic limit
    ASSERT_TRUE(WriteWideFile(readOnly, kOldBytes));
    ASSERT_TRUE(SetFileAttributesW(WideOf(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(WriteWideFile(longFile, kOldBytes));
    ASSERT_NO_FATAL_FAILURE(StartWithPattern());
    ASSERT_NO_FATAL_FAILURE(CapturePattern());

    ASSERT_NO_FATAL_FAILURE(Save(1, folder + u8"только-чтение"));
    EXPECT_EQ("Unable to create " + readOnly + ".", AnswerBox(app_, kMainWindowCaption, IDOK));
    EXPECT_EQ(kOldBytes, ReadWide(readOnly)) << "the read-only file is as it was";
    EXPECT_NE(0u, GetFileAttributesW(WideOf(readOnly).c_str()) & FILE_ATTRIBUTE_READONLY);

    ASSERT_NO_FATAL_FAILURE(Save(4, folder + longName));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(WaitFor([&] { return (bytes = ReadWide(longFile)) != kOldBytes; }, 10000)) << "the old file is replaced";
    Picture picture;
    ASSERT_TRUE(Decode(WaitFile(longFile), &picture)) << "by the new one, whole";
    EXPECT_EQ(kPatternW, picture.w);
    EXPECT_EQ((std::set<std::string>{u8"только-чтение.bmp", longName + ".png"}), NamesIn(folder)) << "nothing beside";
    ASSERT_NO_FATAL_FAILURE(ExpectQuitAsks(app_, false));
    SetFileAttributesW(WideOf(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteTree(folder);
}

}  // namespace
