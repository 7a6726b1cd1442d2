// CTRL+C as a user presses it: the captured pattern goes to the clipboard, and another program
// of ours (clipboard_reader, as a paint program would) reads CF_DIB and gets the pattern's
// pixels exactly; an edit window copies its own picture at its depth; without an image the
// clipboard keeps what it had.
#include "tests/support/PatternSession.h"
#include "tests/support/ClipboardReader.h"
#include "tests/support/ClipboardText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;
using namespace tessary_e2e::pattern_session;

bool ClipboardHasDib() { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }

void PressCtrlC() {
    SendKey(VK_CONTROL, false);
    Tap('C');
    SendKey(VK_CONTROL, true);
}

unsigned Le32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned>(b[at + 3]) << 24;
}

class ClipboardE2e : public PatternSession {
protected:
    // CTRL+C in the window in front; the reader waits for the clipboard to change and hold an
    // image, and writes it. This program only reads the clipboard's sequence number: the waiting
    // and reading are the reader's, because under Wine this program's own clipboard calls after
    // an 8-bit capture in Tessary were seen to wait without end (as a blocking send to Tessary
    // does, see HandledThere), where a fresh process reads it at once.
    std::vector<unsigned char> CopyAndRead(const std::string& out) {
        const DWORD before = GetClipboardSequenceNumber();
        app_.CatchUp();  // the window just brought to the front has the keyboard by now
        PressCtrlC();
        EXPECT_EQ(0, RunClipboardReader(out, &before)) << "the other program read a new CF_DIB";
        return ReadBytes(out);
    }
};

TEST_F(ClipboardE2e, TheCapturedPatternPastesIntoAnotherProgramPixelForPixel) {
    StartWithPattern();
    CapturePattern();
    const std::string folder = TestFolder("clipboard_e2e");
    ASSERT_TRUE(app_.Foreground());
    const std::vector<unsigned char> file = CopyAndRead(folder + "pasted.bmp");
    ASSERT_GT(file.size(), 54u);
    EXPECT_EQ(40u, Le32(file, 14)) << "a plain info header";
    EXPECT_EQ(static_cast<unsigned>(kPatternW), Le32(file, 18));
    EXPECT_EQ(static_cast<unsigned>(kPatternH), Le32(file, 22));
    EXPECT_EQ(24u, file[28] | file[29] << 8u) << "at the depth of the capture";
    EXPECT_EQ(14u + 40u + ((kPatternW * 3 + 3) / 4) * 4 * kPatternH, file.size()) << "header and bits, nothing else";
    Picture picture;
    ASSERT_TRUE(Decode(file, &picture)) << stbi_failure_reason();
    ASSERT_EQ(kPatternW, picture.w);
    ASSERT_EQ(kPatternH, picture.h);
    EXPECT_EQ(0, WrongPixels(picture, PatternAt)) << "every pixel as captured";

    // At 8 bits the next capture is copied at 8 bits, with its colour table.
    ChooseDepth('B');
    CapturePattern();
    ASSERT_TRUE(app_.Foreground());
    const std::vector<unsigned char> eight = CopyAndRead(folder + "pasted8.bmp");
    ASSERT_GT(eight.size(), 54u + 1024u);
    EXPECT_EQ(8u, eight[28] | eight[29] << 8u);
    ASSERT_TRUE(Decode(eight, &picture)) << stbi_failure_reason();
    for (POINT p : kSamples) EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y)) << p.x << "," << p.y;
}

TEST_F(ClipboardE2e, WithoutAnImageNothingIsCopiedAndNothingSaid) {
    StartWithPattern();
    ASSERT_TRUE(PutClipboardText("kept"));
    ASSERT_TRUE(app_.Foreground());
    PressCtrlC();
    // The keys after it are handled after it: once the Settings menu is open, CTRL+C has been.
    ChooseMenu('S', {});
    ASSERT_EQ(1, VisibleMenus());
    // Out of the menu: Escape closes the list, then leaves the menu bar; until Tessary's thread
    // is out of menu mode it would take no other command, Quit included.
    for (int attempt = 0; attempt < 5 && app_.InMenuMode(); ++attempt) {
        Tap(VK_ESCAPE);
        WaitFor([&] { return !app_.InMenuMode(); }, 1000);
    }
    ASSERT_FALSE(app_.InMenuMode()) << "the menu is left";
    ASSERT_EQ(0, VisibleMenus());
    EXPECT_EQ("kept", ClipboardText());
    EXPECT_FALSE(ClipboardHasDib());
    EXPECT_EQ(nullptr, app_.FindOwnWhere(kDialogClassName, nullptr, [&](HWND hwnd) { return hwnd != app_.Hwnd(); }))
        << "no box";
}

TEST_F(ClipboardE2e, AnEditWindowCopiesItsOwnPictureAtItsDepth) {
    StartWithPattern();
    CapturePattern();
    const std::string folder = TestFolder("clipboard_e2e");
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kEditButton));
    HWND edit = app_.WaitOwn("Edit", "Tessary");
    ASSERT_NE(nullptr, edit) << "an edit window opens";
    ASSERT_TRUE(app_.Foreground(edit));
    const std::vector<unsigned char> file = CopyAndRead(folder + "edit24.bmp");
    ASSERT_GT(file.size(), 54u);
    EXPECT_EQ(24u, file[28] | file[29] << 8u);
    Picture picture;
    ASSERT_TRUE(Decode(file, &picture)) << stbi_failure_reason();
    ASSERT_EQ(kPatternW, picture.w);
    ASSERT_EQ(kPatternH, picture.h);
    EXPECT_EQ(0, WrongPixels(picture, PatternAt));

    // Its Color Depth menu at 4 bits: the copy is a 4-bit image with a 16-colour table.
    ASSERT_TRUE(app_.Foreground(edit));
    ChooseMenu('O', {'4'});
    ASSERT_TRUE(app_.Foreground(edit));
    const std::vector<unsigned char> four = CopyAndRead(folder + "edit4.bmp");
    ASSERT_GT(four.size(), 54u + 64u);
    EXPECT_EQ(4u, four[28] | four[29] << 8u);
    ASSERT_TRUE(Decode(four, &picture)) << stbi_failure_reason();
    for (POINT p : kSamples) EXPECT_EQ(PatternAt(p.x, p.y), picture.At(p.x, p.y)) << p.x << "," << p.y;
}

}  // namespace
