// The key-capture dialogs' rules without a window: key names, the entry that WM_KEYDOWN and
// WM_KEYUP build, OK's checks, and OK's writes to the file in their order.
#include "hotkeys/KeyEntry.h"

#include "base/ExclusiveFile.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Windows virtual-key codes. ALT and CAPSLOCK both lack a name in the table but behave
// differently: the entry refuses ALT, while it accepts CAPSLOCK and counts it with an empty name.
constexpr uint16_t CTRL = 0x11, SHIFT = 0x10, ALT = 0x12, CAPSLOCK = 0x14, F5 = 0x74;

// What the dialog does with one message from Keytrap: the key, then its own WM_KEYUP.
// Returns the label after the message (it changes only when a key is accepted).
struct Dialog {
    CKeyEntry entry;
    std::string label;
    // OnKeyUp follows each message, accepted or refused, and flips the alternation. Messages 1, 3
    // and 5 can therefore add a key while 2, 4 and 6 are refused, which is how the release of a
    // tapped key is left out.
    void KeyDown(uint16_t code) {
        if (entry.OnKeyDown(code)) label = entry.Text();
        entry.OnKeyUp();
    }
};

// The names of the keys that OK would save, joined as the label joins them.
std::string SavedNames(const HotKeys& record) {
    std::string text;
    // The count decides how many codes are valid, and the second bound keeps the loop within the
    // three slots of m_wKey. The separator goes in before the name is known, so CTRL and a
    // nameless key give "CTRL+".
    for (int i = 0; i < record.m_nCount && i < 3; ++i) {
        if (i) text += '+';
        text += KeyCodeName(record.m_wKey[i]);
    }
    return text;
}

// One message from the hook. A press and a release look the same here; only the position in the
// sequence tells them apart.
struct Step {
    uint16_t code;
    const char* label;  // the label after this message
};

struct Sequence {
    const char* what;
    std::vector<Step> steps;
    int count;  // the count that OK saves
    // May be longer than count: when a new entry starts, the codes of the old one stay in the
    // slots behind it, and the test pins that too.
    std::vector<uint16_t> keys;  // its first keys
};

}  // namespace

// The odd spellings are part of the contract: "0+" and "1+" carry a plus, and 0x28 is "DOWN" while
// the other arrows end in ARROW. CheckKeyEntry compares whole texts, so a changed name would no
// longer match a text stored earlier.
TEST(KeyCodeName, NamesOfTheTable) {
    struct Case { uint16_t code; const char* name; } cases[] = {
        {0x08, "BKSP"}, {0x09, "TAB"}, {0x0D, "ENTER"}, {0x10, "SHIFT"}, {0x11, "CTRL"}, {0x1B, "ESC"},
        {0x20, "SPACE"}, {0x21, "PGUP"}, {0x22, "PGDOWN"}, {0x23, "END"}, {0x24, "HOME"},
        {0x25, "LEFTARROW"}, {0x26, "UPARROW"}, {0x27, "RIGHTARROW"}, {0x28, "DOWN"}, {0x2D, "INSERT"},
        {0x2E, "DELETE"}, {0x30, "0+"}, {0x31, "1+"}, {0x32, "2"}, {0x35, "5"}, {0x39, "9"},
        {0x41, "A"}, {0x4D, "M"}, {0x5A, "Z"}, {0x5B, "LWIN"}, {0x5C, "RWIN"}, {0x60, "PAD 0"},
        {0x65, "PAD 5"}, {0x69, "PAD 9"}, {0x6A, "MULTIPLY"}, {0x6B, "ADD"}, {0x6C, "SEPARATOR"},
        {0x6D, "SUBTRACT"}, {0x6E, "DECIMAL"}, {0x6F, "DIVIDE"}, {0x70, "F1"}, {0x74, "F5"},
        {0x79, "F10"}, {0x7B, "F12"}, {0x90, "NUMLOCK"}, {0x91, "SCROLL"},
        // Codes without a name, ALT among them.
        {0x00, ""}, {0x12, ""}, {0x14, ""}, {0x2F, ""}, {0x3A, ""}, {0x40, ""}, {0x5D, ""}, {0x7C, ""},
        {0xA0, ""}, {0x1FF, ""}, {0x1011, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.name, KeyCodeName(c.code)) << std::hex << c.code;

    // The sweep covers each 16-bit code, so a name added or lost anywhere changes the total even
    // if the cases above miss it.
    int named = 0;
    size_t longest = 0;
    // The counter is wider than the code on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
    // the loop would never end.
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        const char* name = KeyCodeName(static_cast<uint16_t>(code));
        ASSERT_NE(nullptr, name);
        if (*name) ++named;
        // With the ten characters of RIGHTARROW, the longest name among the cases above, three
        // names and two separators come to 32.
        longest = std::max(longest, std::strlen(name));
    }
    EXPECT_EQ(85, named);
    // Three names and two "+" always fit the 49 characters of the label and the file.
    EXPECT_LE(3 * longest + 2, CKeyEntry::kTextSize - 1);
}

// Three rules decide each message: the alternation lets through every other one, ALT is refused,
// and a key already in the entry is not added again. In the sequence of three held keys, SHIFT is
// message 2 and is refused, F5 is message 3 and comes second, and SHIFT enters only with its
// release as message 5.
TEST(KeyEntry, SequencesOfMessagesFromTheHook) {
    // In the last sequence D is message 6, which the alternation refuses although three keys are
    // complete. E is message 7 and starts the new entry, so B and C remain in the slots behind it
    // with a count of 1.
    const Sequence sequences[] = {
        {"each key tapped: press and release",
         {{CTRL, "CTRL"}, {CTRL, "CTRL"}, {SHIFT, "CTRL+SHIFT"}, {SHIFT, "CTRL+SHIFT"}, {F5, "CTRL+SHIFT+F5"},
          {F5, "CTRL+SHIFT+F5"}},
         3, {CTRL, SHIFT, F5}},
        {"then A starts the new entry and replaces the text",
         {{CTRL, "CTRL"}, {CTRL, "CTRL"}, {SHIFT, "CTRL+SHIFT"}, {SHIFT, "CTRL+SHIFT"}, {F5, "CTRL+SHIFT+F5"},
          {F5, "CTRL+SHIFT+F5"}, {'A', "A"}},
         1, {'A', SHIFT, F5}},
        {"a held key (auto-repeat) counts once",
         {{CTRL, "CTRL"}, {CTRL, "CTRL"}, {CTRL, "CTRL"}, {CTRL, "CTRL"}, {'B', "CTRL+B"}},
         2, {CTRL, 'B'}},
        {"three keys held down together, released in reverse",
         {{CTRL, "CTRL"}, {SHIFT, "CTRL"}, {F5, "CTRL+F5"}, {F5, "CTRL+F5"}, {SHIFT, "CTRL+F5+SHIFT"},
          {CTRL, "CTRL+F5+SHIFT"}},
         3, {CTRL, F5, SHIFT}},
        {"ALT pressed alone adds nothing", {{ALT, ""}, {ALT, ""}}, 0, {}},
        {"ALT is skipped inside a combination", {{CTRL, "CTRL"}, {CTRL, "CTRL"}, {ALT, "CTRL"}, {ALT, "CTRL"},
                                                 {'X', "CTRL+X"}}, 2, {CTRL, 'X'}},
        {"a key without a name is accepted with an empty name", {{CAPSLOCK, ""}, {CAPSLOCK, ""}}, 1, {CAPSLOCK}},
        {"CTRL then a nameless key shows CTRL+", {{CTRL, "CTRL"}, {CTRL, "CTRL"}, {CAPSLOCK, "CTRL+"}}, 2,
         {CTRL, CAPSLOCK}},
        {"the digits 0 and 1 carry their own +", {{CTRL, "CTRL"}, {CTRL, "CTRL"}, {'1', "CTRL+1+"}}, 2, {CTRL, '1'}},
        {"a fourth key after three starts an entry, the fifth is refused by the alternation",
         {{'A', "A"}, {'X', "A"}, {'B', "A+B"}, {'X', "A+B"}, {'C', "A+B+C"}, {'D', "A+B+C"}, {'E', "E"}}, 1,
         {'E', 'B', 'C'}},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.what);
        Dialog dialog;
        EXPECT_EQ(0, dialog.entry.KeysShown());
        for (size_t i = 0; i < s.steps.size(); ++i) {
            dialog.KeyDown(s.steps[i].code);
            // The label, the entry's own text and the names built from the record are compared
            // after each message, not just at the end, because OK may be pressed at any point
            // between two of them.
            EXPECT_EQ(s.steps[i].label, dialog.label) << "after message " << i + 1;
            EXPECT_STREQ(dialog.label.c_str(), dialog.entry.Text()) << "the label shows what OK writes";
            EXPECT_EQ(dialog.label, SavedNames(dialog.entry.Record())) << "and the keys OK saves, after message " << i + 1;
        }
        HotKeys record = dialog.entry.Record();
        EXPECT_EQ(s.count, record.m_nCount);
        // Runs over the expected keys and not over the count, so the codes left behind a new entry
        // are checked as well.
        for (size_t k = 0; k < s.keys.size(); ++k) EXPECT_EQ(s.keys[k], record.m_wKey[k]) << "key " << k;
    }
}

// The alternation is a plain toggle that doesn't know which key was released. One stray WM_KEYUP
// makes the entry refuse the next key, and a second one puts it right again.
TEST(KeyEntry, EveryKeyUpFlipsTheAlternation) {
    CKeyEntry entry;
    EXPECT_TRUE(entry.AcceptsNextKey());
    entry.OnKeyUp();  // a WM_KEYUP from elsewhere than the dialog itself counts too
    EXPECT_FALSE(entry.AcceptsNextKey());
    EXPECT_FALSE(entry.OnKeyDown('A')) << "refused while the alternation says no";
    entry.OnKeyUp();
    EXPECT_TRUE(entry.OnKeyDown('A'));
    EXPECT_STREQ("A", entry.Text());
}

TEST(KeyEntry, NewEntryAfterThreeKeysKeepsLabelAndCountTogetherUntilAKeyIsAccepted) {
    Dialog dialog;
    // Six messages are three taps: the presses are accepted and the releases refused. That leaves
    // the entry full and the alternation ready to accept message 7.
    for (uint16_t code : {CTRL, CTRL, SHIFT, SHIFT, F5, F5}) dialog.KeyDown(code);
    EXPECT_EQ(3, dialog.entry.KeysShown()) << "the sixth message changed neither label nor count";
    // Refused in the new entry (ALT, then a key that the alternation refuses): nothing of it is
    // shown, so OK still saves the three keys that the label shows.
    for (uint16_t code : {ALT, CTRL}) {
        // ALT is message 7, which the alternation would allow but ALT itself is refused; CTRL is
        // message 8, which the alternation refuses. Clearing the entry before a key is accepted
        // would lose the three saved keys in both cases.
        dialog.KeyDown(code);
        EXPECT_STREQ("CTRL+SHIFT+F5", dialog.entry.Text());
        EXPECT_EQ(3, dialog.entry.KeysShown());
        HotKeys record = dialog.entry.Record();
        EXPECT_EQ(3, record.m_nCount);
        EXPECT_EQ(CTRL, record.m_wKey[0]);
        EXPECT_EQ(SHIFT, record.m_wKey[1]);
        EXPECT_EQ(F5, record.m_wKey[2]);
    }
    dialog.KeyDown('A');  // the new entry's first key replaces text and count together
    EXPECT_STREQ("A", dialog.entry.Text());
    EXPECT_EQ(1, dialog.entry.KeysShown());
}

TEST(KeyEntry, LabelAndSavedKeysAgreeAfterEveryMessageOfEverySequence) {
    // Every sequence of seven messages over these keys: enough for three keys, the new entry
    // and a refusal after it.
    const uint16_t keys[] = {CTRL, SHIFT, ALT, F5};
    const int kLength = 7;
    int sequences = 1;
    // 4^7 = 16384 sequences. Each n stands for one of them: its base-4 digits, lowest first, pick
    // the seven keys.
    for (int i = 0; i < kLength; ++i) sequences *= 4;
    int refusedAfterNewEntry = 0;
    for (int n = 0; n < sequences; ++n) {
        Dialog dialog;
        std::string codes;
        for (int i = 0, rest = n; i < kLength; ++i, rest /= 4) {
            const uint16_t code = keys[rest % 4];
            codes += KeyCodeName(code);
            codes += ' ';
            const int before = dialog.entry.KeysShown();
            dialog.KeyDown(code);
            // Counts refusals at the seventh message with three keys shown, for example ALT after
            // CTRL, SHIFT and F5 have been tapped. The sixth message also leaves three keys but is
            // refused by the alternation before a new entry can begin, so it doesn't count.
            if (before == 3 && dialog.entry.KeysShown() == 3 && i >= 6) ++refusedAfterNewEntry;
            if (dialog.label != SavedNames(dialog.entry.Record())) {
                // Stops at the first mismatch, as one broken rule could otherwise print thousands
                // of failures.
                ADD_FAILURE() << "after " << codes << "the label reads \"" << dialog.label << "\" and OK saves \""
                              << SavedNames(dialog.entry.Record()) << "\"";
                return;
            }
        }
    }
    EXPECT_GT(refusedAfterNewEntry, 0) << "the sweep reached a refusal after three keys";
}

// The buffer held "CTRL+SHIFT+F5" before "A" replaced it, so a plain string copy would leave
// "RL+SHIFT+F5" behind the terminator. This matters because the whole fixed-size text goes into
// the file, not just the part up to the terminator.
TEST(KeyEntry, TextBufferHoldsNothingAfterTheTerminator) {
    Dialog dialog;
    // The cast gives the braced list a single element type; with a plain char literal among
    // uint16_t values it could not be deduced.
    for (uint16_t code : {CTRL, CTRL, SHIFT, SHIFT, F5, F5, uint16_t('A')}) dialog.KeyDown(code);
    const char* text = dialog.entry.Text();
    EXPECT_STREQ("A", text);
    for (size_t i = 1; i < CKeyEntry::kTextSize; ++i) EXPECT_EQ(0, text[i]) << i;
}

namespace {

constexpr uint16_t ENTER = 0x0D, ESC = 0x1B, F6 = 0x75;
// Unscoped enums over bool convert to the bool fields of HookEvent without a cast, so the tables
// below can name each state instead of listing true and false.
enum : bool { Press = false, Release = true };
enum : bool { Waiting = false, BoxUp = true };
enum : bool { Elsewhere = false, IntoDialog = true };

// The tables fill this by position, so the order of the fields must stay. Initializers that stop
// after into leave the last two false, which suits the test that doesn't read them.
struct HookEvent {
    uint16_t code;
    // box says whether a message box is up at the moment of the event, into whether the keystroke
    // goes to the dialog rather than to another window.
    bool release, box, into;
    bool taken;      // the entry takes it
    bool enterHeld;  // an Enter typed into the dialog is held after it
};

}  // namespace

// A press made while a box is up belongs to the box, and so do its repeats and its release, even
// when they arrive after the box has gone. This is kept per key: CTRL is taken while Escape still
// belongs to the box. The release ends it, and the next press of that key is taken. A code beyond
// the key codes isn't remembered, so its later release is taken.
TEST(KeyEntry, KeystrokesOfTheDialogsBoxesAreNotKeys) {
    struct Case { const char* what; std::vector<HookEvent> events; } cases[] = {
        {"Enter answers a box; its release comes once the box has gone",
         {{ENTER, Press, BoxUp, IntoDialog, false, false},
          {ENTER, Release, Waiting, IntoDialog, false, false},
          {ENTER, Press, Waiting, Elsewhere, true, false},
          {ENTER, Release, Waiting, Elsewhere, true, false}}},
        {"Escape held in a box: every repeat and the release are the box's",
         {{ESC, Press, BoxUp, IntoDialog, false, false},
          {ESC, Press, BoxUp, IntoDialog, false, false},
          {ESC, Press, Waiting, IntoDialog, false, false},
          {CTRL, Press, Waiting, Elsewhere, true, false},
          {ESC, Release, Waiting, IntoDialog, false, false},
          {ESC, Press, Waiting, Elsewhere, true, false}}},
        {"a key pressed before the box and released while it is up",
         {{CTRL, Press, Waiting, Elsewhere, true, false},
          {CTRL, Release, BoxUp, Elsewhere, false, false},
          {CTRL, Press, Waiting, Elsewhere, true, false}}},
        {"Enter typed into the dialog is a key, held until its release",
         {{ENTER, Press, Waiting, IntoDialog, true, true},
          {ENTER, Press, Waiting, IntoDialog, true, true},
          {ENTER, Release, Waiting, IntoDialog, true, false}}},
        {"Enter typed into another program is a key and no OK",
         {{ENTER, Press, Waiting, Elsewhere, true, false}}},
        {"a code beyond the key codes", {{0x1011, Press, BoxUp, Elsewhere, false, false},
                                         {0x1011, Release, Waiting, Elsewhere, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKeyEntry entry;
        for (size_t i = 0; i < c.events.size(); ++i) {
            const HookEvent& e = c.events[i];
            // TakesEvent updates what the entry remembers about held keys, so it is called exactly
            // once per event and in order. EnterHeldInDialog is read after it and reflects that
            // same event.
            EXPECT_EQ(e.taken, entry.TakesEvent(e.code, e.release, e.box, e.into)) << "event " << i + 1;
            EXPECT_EQ(e.enterHeld, entry.EnterHeldInDialog()) << "event " << i + 1;
        }
    }
}

// Events that belong to the box must not reach KeyDown at all, since even a refused one would flip
// the alternation. The held Space shows it best: its three events are an odd number, so letting
// them through would leave the alternation the wrong way round and F6 would be refused.
TEST(KeyEntry, AnsweringABoxLeavesTheEntryAsItWas) {
    struct Case { const char* what; std::vector<HookEvent> box; } cases[] = {
        {"Enter", {{ENTER, Press, BoxUp, IntoDialog}, {ENTER, Release, Waiting, IntoDialog}}},
        {"Escape", {{ESC, Press, BoxUp, IntoDialog}, {ESC, Release, Waiting, IntoDialog}}},
        {"Space, held", {{' ', Press, BoxUp, IntoDialog}, {' ', Press, BoxUp, IntoDialog}, {' ', Release, Waiting, IntoDialog}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog dialog;
        // Presses and releases that are taken go the same way into KeyDown, which sees only a
        // code; the alternation then drops the release.
        auto event = [&](uint16_t code, bool release, bool box, bool into) {
            if (dialog.entry.TakesEvent(code, release, box, into)) dialog.KeyDown(code);
        };
        event(CTRL, Press, Waiting, IntoDialog);
        event(CTRL, Release, Waiting, IntoDialog);
        ASSERT_EQ("CTRL", dialog.label);
        for (const HookEvent& e : c.box) event(e.code, e.release, e.box, e.into);
        EXPECT_EQ("CTRL", dialog.label);
        event(F6, Press, Waiting, IntoDialog);
        event(F6, Release, Waiting, IntoDialog);
        EXPECT_EQ("CTRL+F6", dialog.label) << "the alternation is where it was before the box";
        EXPECT_EQ(2, dialog.entry.Record().m_nCount);
    }
}

// Each kind has one stored text, and a new label may equal only the text of its own kind. The
// comparison is exact in case and in key order. A label is empty without any key, but also after a
// single nameless key, and both end as NoKeys.
TEST(CheckKeyEntry, EmptyAndAssignedTextsAreRefused) {
    const std::string texts[4] = {"CTRL+SHIFT+F12", "CTRL+SHIFT+F11", "CTRL+SHIFT+F9", "CTRL+SHIFT+F10"};
    struct Case { const char* label; int kind; KeyEntryCheck expected; } cases[] = {
        {"", HK_SCREEN, KeyEntryCheck::NoKeys},
        {"", HK_EDIT, KeyEntryCheck::NoKeys},
        {"CTRL+SHIFT+F12", HK_SCREEN, KeyEntryCheck::Ok},  // its own kind may be entered again
        {"CTRL+SHIFT+F12", HK_WINDOW, KeyEntryCheck::AlreadyAssigned},
        {"CTRL+SHIFT+F11", HK_SCREEN, KeyEntryCheck::AlreadyAssigned},
        {"CTRL+SHIFT+F9", HK_EDIT, KeyEntryCheck::AlreadyAssigned},
        {"CTRL+SHIFT+F10", HK_AREA, KeyEntryCheck::AlreadyAssigned},
        {"CTRL+SHIFT+F10", HK_EDIT, KeyEntryCheck::Ok},
        {"SHIFT+CTRL+F12", HK_WINDOW, KeyEntryCheck::Ok},  // another order is another text
        {"CTRL+SHIFT+F1", HK_WINDOW, KeyEntryCheck::Ok},
        {"ctrl+shift+f12", HK_WINDOW, KeyEntryCheck::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CheckKeyEntry(c.label, c.kind, texts)) << '"' << c.label << "\" kind " << c.kind;
}

namespace {

// Gives each test its own folder with a file of default hotkeys, so the tests can change or hold
// the file without affecting each other.
class KeyEntryWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tessary-ke-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "system");
        path_ = HotKeyFilePath(dir_.string());
        // Local to SetUp, so the file is closed again when SetUp returns. If it stayed open, each
        // WriteKeyEntry in the tests would end in OpenFailed.
        ExclusiveFile file;
        ASSERT_TRUE(file.Open(path_, ExclusiveFile::Mode::ReadWriteCreate));
        ASSERT_TRUE(WriteDefaultHotKeys(file));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Read without the exclusive open, as a look from outside while the writer holds the file.
    static std::vector<unsigned char> Bytes(const std::string& path) { return testfiles::ReadBytes(path); }

    // What the callback saw. The test sets path before the write, because the callback uses it to
    // read the file while WriteKeyEntry is still running.
    struct HandOver {
        int calls = 0;
        int kind = 0;
        HotKeys record;
        std::vector<unsigned char> fileThen;  // the file at the moment of the hand-over
        std::string path;
    };
    // Static, since WriteKeyEntry takes a plain function; the object to fill arrives through
    // context.
    static void Record(const HotKeys& record, int kind, void* context) {
        auto* h = static_cast<HandOver*>(context);
        ++h->calls;
        h->kind = kind;
        h->record = record;
        h->fileThen = Bytes(h->path);
    }

    // Clears the whole field before copying at most size - 1 characters, so a terminator always
    // remains and the bytes behind the text are zero. Tests that compare the full field depend on
    // both.
    static void TextField(const char* text, char field[kHotKeyTextSize]) {
        std::memset(field, 0, kHotKeyTextSize);
        std::strncpy(field, text, kHotKeyTextSize - 1);
    }

    fs::path dir_;
    std::string path_;
};

}  // namespace

// The 248 bytes are four records of 12 and then four texts of 50, so the texts begin at 4 * 12 =
// 48. The snapshot taken in the callback proves the order: it already has the new record but still
// the old text.
TEST_F(KeyEntryWriteTest, RecordThenHandOverThenTextWithTheFileHeldOpen) {
    const std::vector<unsigned char> before = Bytes(path_);
    char text[kHotKeyTextSize];
    TextField("CTRL+SHIFT+F5", text);
    const HotKeys record(CTRL, SHIFT, F5, 3);
    HandOver handOver;
    handOver.path = path_;
    ASSERT_EQ(KeyEntryWrite::Saved, WriteKeyEntry(path_.c_str(), HK_SCREEN, record, text, Record, &handOver));

    ASSERT_EQ(1, handOver.calls);
    EXPECT_EQ(HK_SCREEN, handOver.kind);
    EXPECT_EQ(0, std::memcmp(&record, &handOver.record, sizeof record));
    // At the hand-over the record is in the file and the text is not yet.
    ASSERT_EQ(248u, handOver.fileThen.size());
    // Three 16-bit codes, low byte first, two zero bytes, then the count in four bytes.
    const unsigned char wantRecord[12] = {0x11, 0, 0x10, 0, 0x74, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(handOver.fileThen.data(), wantRecord, 12));
    EXPECT_STREQ("CTRL+SHIFT+F12", reinterpret_cast<const char*>(handOver.fileThen.data() + 48));

    std::vector<unsigned char> after = Bytes(path_);
    ASSERT_EQ(248u, after.size());
    EXPECT_EQ(0, std::memcmp(after.data(), wantRecord, 12));
    EXPECT_EQ(0, std::memcmp(after.data() + 48, text, kHotKeyTextSize)) << "the whole 50-byte buffer";
    // Nothing else changed.
    EXPECT_TRUE(std::equal(before.begin() + 12, before.begin() + 48, after.begin() + 12));
    // 98 is 48 + 50, the end of the first text. Together with bytes 12 to 47 this covers the
    // records and texts of the other three kinds.
    EXPECT_TRUE(std::equal(before.begin() + 98, before.end(), after.begin() + 98));
}

// Each kind gets a different code and text, so a write to the wrong place shows up as a mismatch.
// No callback is passed, and the write must still end as Saved.
TEST_F(KeyEntryWriteTest, EachKindAtItsOffsets) {
    for (int kind = HK_SCREEN; kind <= HK_EDIT; ++kind) {
        SCOPED_TRACE(kind);
        char text[kHotKeyTextSize];
        std::string name = "K" + std::to_string(kind);
        TextField(name.c_str(), text);
        const HotKeys record(static_cast<uint16_t>('0' + kind), 0, 0, 1);
        ASSERT_EQ(KeyEntryWrite::Saved, WriteKeyEntry(path_.c_str(), kind, record, text, nullptr, nullptr));
        std::vector<unsigned char> bytes = Bytes(path_);
        EXPECT_EQ(0, std::memcmp(bytes.data() + HotKeyRecordOffset(kind), &record, 12));
        // Builds a string up to the first zero byte, so the terminator must have reached the file
        // with the text.
        EXPECT_EQ(name, reinterpret_cast<const char*>(bytes.data() + HotKeyTextOffset(kind)));
    }
}

// WriteKeyEntry changes an existing file and doesn't create one. Another holder blocks it even
// when that holder has opened the file only for reading.
TEST_F(KeyEntryWriteTest, OpenFailsWhenTheFileIsMissingOrHeld) {
    char text[kHotKeyTextSize];
    TextField("F5", text);
    const HotKeys record(F5, 0, 0, 1);
    HandOver handOver;
    handOver.path = path_;

    const std::string missing = (dir_ / "system" / "none.dat").string();
    EXPECT_EQ(KeyEntryWrite::OpenFailed, WriteKeyEntry(missing.c_str(), HK_AREA, record, text, Record, &handOver));
    EXPECT_FALSE(fs::exists(missing)) << "never created";

    const std::vector<unsigned char> before = Bytes(path_);
    {
        // Held only within this block, so the file is released before the final comparison.
        ExclusiveFile holder;
        ASSERT_TRUE(holder.Open(path_, ExclusiveFile::Mode::Read));
        EXPECT_EQ(KeyEntryWrite::OpenFailed, WriteKeyEntry(path_.c_str(), HK_AREA, record, text, Record, &handOver));
    }
    EXPECT_EQ(0, handOver.calls) << "nothing handed over when nothing was written";
    EXPECT_EQ(before, Bytes(path_));
}

// The device opens without error and fails on writing, so the result must be WriteFailed and not
// OpenFailed. The hand-over has to wait for a successful write, otherwise the program would use
// keys that the file doesn't hold.
TEST_F(KeyEntryWriteTest, AWriteThatFailsIsNotReportedAsSavedNorHandedOver) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
    char text[kHotKeyTextSize];
    TextField("F5", text);
    HandOver handOver;
    EXPECT_EQ(KeyEntryWrite::WriteFailed, WriteKeyEntry("/dev/full", HK_EDIT, HotKeys(F5, 0, 0, 1), text, Record,
                                                        &handOver));
    EXPECT_EQ(0, handOver.calls);
}
