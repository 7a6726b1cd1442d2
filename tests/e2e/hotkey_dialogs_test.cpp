// Customizing the hot keys as a user does it: Settings > Customize Hot Keys, a kind's button,
// keys pressed one at a time into the key dialog or while another program of ours has the
// focus (Keytrap hands them to the key dialog either way), OK or Cancel; then the keys pressed
// in that program and in Tessary's own window, and again after a restart. The hot-key file is
// restored after every test.
#include "app/HotKeyResources.h"
#include "hotkeys/HotKeyFileWin.h"
#include "hotkeys/HotKeys.h"

#include "tests/support/FocusTarget.h"
#include "tests/support/PatternWindow.h"
#include "tests/support/TessaryDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tessary_e2e;

const int kCustomizeCommand = 48;
const int kScreenButton = IDC_SCREEN_KEYS_BUTTON, kWindowButton = IDC_WINDOW_KEYS_BUTTON,
          kAreaButton = IDC_AREA_KEYS_BUTTON, kEditButton = IDC_EDIT_KEYS_BUTTON;
const int kScreenText = IDC_SCREEN_KEYS_TEXT, kWindowText = IDC_WINDOW_KEYS_TEXT,
          kAreaText = IDC_AREA_KEYS_TEXT, kEditText = IDC_EDIT_KEYS_TEXT;
const int kScreenLabel = IDC_SCREEN_KEYS_LABEL, kWindowLabel = IDC_WINDOW_KEYS_LABEL,
          kAreaLabel = IDC_AREA_KEYS_LABEL, kEditLabel = IDC_EDIT_KEYS_LABEL;
const char* const kDefaultTexts[4] = {"CTRL+SHIFT+F12", "CTRL+SHIFT+F11", "CTRL+SHIFT+F9", "CTRL+SHIFT+F10"};

std::vector<unsigned char> FileBytes(const std::string& path, bool* exists = nullptr) {
    std::vector<unsigned char> bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (exists) *exists = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
    CloseHandle(file);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(file);
}

std::string Text(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// ---- A marker at the screen's corner whose colour tells one screen capture from the next ----

COLORREF g_markerColour = RGB(10, 20, 30);
COLORREF MarkerShade(COLORREF) { return g_markerColour; }
const PatternArea kMarkerArea[] = {{{0, 0, 60, 60}, RGB(0, 0, 0)}};

class ScreenMarker {
public:
    ScreenMarker() : m_window("TessaryKeysMarker", "Marker", 0, 0, 60, 60, kMarkerArea, MarkerShade) {}
    bool Show(COLORREF colour) {
        g_markerColour = colour;
        m_window.Repaint();
        return WaitFor([&] {
            SetWindowPos(m_window.Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            m_window.Repaint();
            return ScreenPixel(5, 5) == colour;
        });
    }

private:
    PatternWindow m_window;
};

// A screen capture shows the screen's corner, where the marker is, at the pane's corner.
bool PreviewShows(const TessaryProcess& app, COLORREF colour) {
    RECT pane = app.PaneRect();
    return ScreenPixel(pane.left + 5, pane.top + 5) == colour && ScreenPixel(pane.left + 30, pane.top + 30) == colour;
}

class HotKeyDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = HotKeyFilePathWin();
        saved_ = FileBytes(path_, &existed_);
        DeleteFileA(path_.c_str());  // Tessary starts on the default keys
        ASSERT_TRUE(marker_.Show(RGB(10, 20, 30))) << "the screen's corner reads " << std::hex << ScreenPixel(5, 5);
        ASSERT_NO_FATAL_FAILURE(StartTessary());
        ASSERT_TRUE(target_.Start(250, 500, 300, 150));
        defaults_ = FileBytes(path_);
        ASSERT_EQ(248u, defaults_.size());
    }

    void TearDown() override {
        for (const char* caption : {"Screen Keys", "Window Keys", "Area Keys", "Edit Keys", "Customize Keys"}) {
            HWND dialog = app_.FindOwnShownOrNot(kDialogClassName, caption);
            if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            WaitFor([&] { return !IsWindow(dialog); }, 3000);
        }
        app_.Stop();
        if (existed_) WriteFileBytes(path_, saved_);
        else DeleteFileA(path_.c_str());
    }

    void StartTessary() {
        ASSERT_TRUE(app_.Start());
        // Off the marker at the screen's corner, which the screen captures show.
        SetWindowPos(app_.Hwnd(), nullptr, 500, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }

    // Settings > Customize Hot Keys, from the keyboard.
    HWND OpenCustomize() {
        if (!app_.Foreground()) return nullptr;
        SendKey(VK_MENU, false);
        tessary_e2e::Tap('S');
        SendKey(VK_MENU, true);
        if (!ChooseFromMenu('U')) return nullptr;
        return Appeared(app_.WaitOwn(kDialogClassName, "Customize Keys"));
    }

    HWND OpenKeyDialog(HWND customize, int button, const char* caption) {
        ClickCentre(GetDlgItem(customize, button));
        return Appeared(app_.WaitOwn(kDialogClassName, caption));
    }

    // A dialog that has just appeared, once Tessary has heard from the X server about it: until
    // then its activation can still come and take the focus back from the other program.
    HWND Appeared(HWND dialog) const {
        if (dialog) app_.CatchUp();
        return dialog;
    }

    // The box that the key dialog shows, by its text; closed with its OK button.
    bool BoxSays(const char* caption, const std::string& text) {
        HWND box = app_.WaitOwn(kDialogClassName, caption, 5000);
        if (!box) return false;
        bool same = BoxText(box) == text;
        EXPECT_EQ(text, BoxText(box));
        ClickCentre(GetDlgItem(box, IDOK));
        if (!WaitFor([&] { return !IsWindow(box); }, 5000)) PostMessageA(box, WM_COMMAND, IDOK, 0);
        return same && WaitFor([&] { return !IsWindow(box); }, 5000);
    }

    // The box that the key dialog shows, by its text; answered from the keyboard, as the box
    // has it.
    bool BoxAnsweredWith(WORD vk, const char* caption, const std::string& text) {
        HWND box = app_.WaitOwn(kDialogClassName, caption, 5000);
        if (!box) return false;
        EXPECT_EQ(text, BoxText(box));
        app_.CatchUp();
        if (!app_.Foreground(box)) return false;
        SendKey(vk, false);
        SendKey(vk, true);
        if (WaitFor([&] { return !IsWindow(box); }, 5000)) return true;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return false;
    }

    // Keys pressed and released one at a time with the key dialog holding the keyboard, as a
    // user types them; each label must show before the next key.
    void TypeIntoDialog(HWND keys, int labelId, std::initializer_list<std::pair<WORD, const char*>> steps) {
        for (const auto& step : steps) {
            SendKey(step.first, false);
            SendKey(step.first, true);
            WaitFor([&] { return Text(keys, labelId) == step.second; }, 5000);
            ASSERT_EQ(step.second, Text(keys, labelId));
        }
    }

    bool CloseWith(HWND dialog, int button) {
        ClickCentre(GetDlgItem(dialog, button));
        return WaitFor([&] { return !IsWindow(dialog); }, 5000);
    }

    // Whatever Tessary was going to do with the keys just pressed elsewhere it has started: the
    // hook's message was answered before the command ran, and this one waits for the command.
    void SyncWithTessary() {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(app_.Hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
    }

    // No capture started: the main window is still shown and the preview has no new picture.
    void ExpectNoCapture(COLORREF marker, const char* what) {
        SyncWithTessary();
        EXPECT_TRUE(IsWindowVisible(app_.Hwnd())) << what << ": a capture hides the main window";
        EXPECT_FALSE(PreviewShows(app_, marker)) << what;
    }

    bool CaptureShows(COLORREF marker) {
        return WaitFor([&] { return PreviewShows(app_, marker); }, 15000);
    }

    std::string path_;
    std::vector<unsigned char> saved_;
    bool existed_ = false;
    std::vector<unsigned char> defaults_;
    ScreenMarker marker_;
    TessaryProcess app_;
    FocusTarget target_;
};

}  // namespace

TEST_F(HotKeyDialogs, NewScreenKeysAreSavedShownAndWorkEverywhereAlsoAfterARestart) {
    HWND customize = OpenCustomize();
    ASSERT_NE(nullptr, customize);
    EXPECT_EQ(app_.Hwnd(), GetWindow(customize, GW_OWNER));
    const int texts[4] = {kScreenText, kWindowText, kAreaText, kEditText};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kDefaultTexts[i], Text(customize, texts[i])) << texts[i];

    HWND keys = OpenKeyDialog(customize, kScreenButton, "Screen Keys");
    ASSERT_NE(nullptr, keys);
    EXPECT_EQ(customize, GetWindow(keys, GW_OWNER)) << "the active window owns a dialog that names no parent";
    EXPECT_EQ("", Text(keys, kScreenLabel));

    ASSERT_TRUE(target_.TakeFocus());
    struct Step { WORD key; const char* label; } steps[] = {
        {VK_CONTROL, "CTRL"}, {VK_SHIFT, "CTRL+SHIFT"}, {VK_F5, "CTRL+SHIFT+F5"}};
    for (const Step& s : steps) {
        ASSERT_TRUE(target_.Tap(s.key));
        EXPECT_EQ(s.label, Text(keys, kScreenLabel));
    }
    EXPECT_EQ(defaults_, FileBytes(path_)) << "nothing is written before OK";

    ASSERT_TRUE(CloseWith(keys, IDOK));
    EXPECT_EQ("CTRL+SHIFT+F5", Text(customize, kScreenText)) << "the label is updated at once";
    for (int i = 1; i < 4; ++i) EXPECT_EQ(kDefaultTexts[i], Text(customize, texts[i])) << texts[i];
    std::vector<unsigned char> bytes = FileBytes(path_);
    ASSERT_EQ(248u, bytes.size());
    const unsigned char record[12] = {0x11, 0, 0x10, 0, 0x74, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes.data(), record, 12));
    EXPECT_STREQ("CTRL+SHIFT+F5", reinterpret_cast<const char*>(bytes.data() + 48));
    EXPECT_TRUE(std::equal(defaults_.begin() + 12, defaults_.begin() + 48, bytes.begin() + 12)) << "other records";
    EXPECT_TRUE(std::equal(defaults_.begin() + 98, defaults_.end(), bytes.begin() + 98)) << "other texts";

    ASSERT_TRUE(CloseWith(customize, IDOK));

    // In Tessary's own window: the key dialog handed the keys to this process's hook.
    ASSERT_TRUE(marker_.Show(RGB(200, 30, 120)));
    ASSERT_TRUE(app_.Foreground());
    SendKey(VK_CONTROL, false);
    SendKey(VK_SHIFT, false);
    SendKey(VK_F5, false);
    SendKey(VK_F5, true);
    SendKey(VK_SHIFT, true);
    SendKey(VK_CONTROL, true);
    EXPECT_TRUE(CaptureShows(RGB(200, 30, 120))) << "the new keys in Tessary's own window";
    ASSERT_TRUE(app_.Restored());

    // In another program, whose copy of Keytrap reads the file.
    ASSERT_TRUE(marker_.Show(RGB(30, 200, 90)));
    ASSERT_TRUE(target_.TakeFocus());
    ASSERT_TRUE(target_.Press({VK_CONTROL, VK_SHIFT, VK_F12}));
    ExpectNoCapture(RGB(30, 200, 90), "the old keys in another program");
    ASSERT_TRUE(target_.Press({VK_CONTROL, VK_SHIFT, VK_F5}));
    EXPECT_TRUE(CaptureShows(RGB(30, 200, 90))) << "the new keys in another program";

    app_.Stop();
    ASSERT_NO_FATAL_FAILURE(StartTessary());
    ASSERT_TRUE(marker_.Show(RGB(90, 60, 220)));
    ASSERT_TRUE(target_.TakeFocus());
    ASSERT_TRUE(target_.Press({VK_CONTROL, VK_SHIFT, VK_F12}));
    ExpectNoCapture(RGB(90, 60, 220), "the old keys after a restart");
    ASSERT_TRUE(target_.Press({VK_CONTROL, VK_SHIFT, VK_F5}));
    EXPECT_TRUE(CaptureShows(RGB(90, 60, 220))) << "the new keys after a restart";
}

TEST_F(HotKeyDialogs, AssignedTextsAndEmptyEntriesAreRefusedAndCancelWritesNothing) {
    HWND customize = OpenCustomize();
    ASSERT_NE(nullptr, customize);

    // The screen kind's text entered for the window kind.
    HWND keys = OpenKeyDialog(customize, kWindowButton, "Window Keys");
    ASSERT_NE(nullptr, keys);
    ASSERT_TRUE(target_.TakeFocus());
    for (WORD k : {VK_CONTROL, VK_SHIFT, VK_F12}) ASSERT_TRUE(target_.Tap(k));
    EXPECT_EQ("CTRL+SHIFT+F12", Text(keys, kWindowLabel));
    ClickCentre(GetDlgItem(keys, IDOK));
    EXPECT_TRUE(BoxSays("Error", "This Hot Key Combination Has Already Been Assigned"));
    EXPECT_TRUE(IsWindow(keys)) << "the dialog stays open";
    EXPECT_EQ(defaults_, FileBytes(path_));
    ASSERT_TRUE(CloseWith(keys, IDCANCEL));
    EXPECT_EQ(defaults_, FileBytes(path_));
    EXPECT_EQ(kDefaultTexts[1], Text(customize, kWindowText));

    // A good combination, cancelled.
    keys = OpenKeyDialog(customize, kAreaButton, "Area Keys");
    ASSERT_NE(nullptr, keys);
    ASSERT_TRUE(target_.TakeFocus());
    for (WORD k : {VK_CONTROL, VK_F7}) ASSERT_TRUE(target_.Tap(k));
    EXPECT_EQ("CTRL+F7", Text(keys, kAreaLabel));
    ASSERT_TRUE(CloseWith(keys, IDCANCEL));
    EXPECT_EQ(defaults_, FileBytes(path_)) << "Cancel writes nothing";
    EXPECT_EQ(kDefaultTexts[2], Text(customize, kAreaText));

    // OK with no key, then with ALT alone.
    keys = OpenKeyDialog(customize, kEditButton, "Edit Keys");
    ASSERT_NE(nullptr, keys);
    {
        // The texts are read before the entry is looked at.
        HANDLE holder = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, holder);
        ClickCentre(GetDlgItem(keys, IDOK));
        EXPECT_TRUE(BoxSays("", "Open File For Read Failed"));
        CloseHandle(holder);
    }
    ClickCentre(GetDlgItem(keys, IDOK));
    EXPECT_TRUE(BoxSays("Error", "You Must Enter At Least One Keystroke!"));
    ASSERT_TRUE(target_.TakeFocus());
    ASSERT_TRUE(target_.Tap(VK_MENU));
    EXPECT_EQ("", Text(keys, kEditLabel));
    ClickCentre(GetDlgItem(keys, IDOK));
    EXPECT_TRUE(BoxSays("Error", "You Must Enter At Least One Keystroke!"));
    EXPECT_TRUE(IsWindow(keys));

    // The file held by another program when OK reads the texts.
    ASSERT_TRUE(target_.TakeFocus());
    for (WORD k : {VK_CONTROL, VK_F6}) ASSERT_TRUE(target_.Tap(k));
    EXPECT_EQ("CTRL+F6", Text(keys, kEditLabel));
    HANDLE holder = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    ClickCentre(GetDlgItem(keys, IDOK));
    EXPECT_TRUE(BoxSays("", "Open File For Read Failed"));
    CloseHandle(holder);
    EXPECT_TRUE(IsWindow(keys));
    ASSERT_TRUE(CloseWith(keys, IDCANCEL));

    ASSERT_TRUE(CloseWith(customize, IDCANCEL));
    EXPECT_EQ(defaults_, FileBytes(path_));
}

TEST_F(HotKeyDialogs, CustomizeWithoutAKeyDialogLeavesTheFileAndTheHotKeysAlone) {
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "closed with OK" : "closed with Cancel");
        HWND customize = OpenCustomize();
        ASSERT_NE(nullptr, customize);
        EXPECT_EQ(kDefaultTexts[0], Text(customize, kScreenText));
        EXPECT_EQ(kDefaultTexts[3], Text(customize, kEditText));
        ASSERT_TRUE(CloseWith(customize, button));
        EXPECT_EQ(defaults_, FileBytes(path_));
    }
    // The hook that the command removed is back.
    ASSERT_TRUE(marker_.Show(RGB(200, 30, 120)));
    ASSERT_TRUE(target_.TakeFocus());
    ASSERT_TRUE(target_.Press({VK_CONTROL, VK_SHIFT, VK_F12}));
    EXPECT_TRUE(CaptureShows(RGB(200, 30, 120)));
    ASSERT_TRUE(app_.Restored());

    // A file that cannot be read: the labels stay empty and the dialog still opens.
    HANDLE holder = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    ASSERT_TRUE(app_.Foreground());
    SendKey(VK_MENU, false);
    tessary_e2e::Tap('S');
    SendKey(VK_MENU, true);
    ASSERT_TRUE(ChooseFromMenu('U'));
    EXPECT_TRUE(BoxSays("", "Open File For Read Failed"));
    CloseHandle(holder);
    HWND customize = app_.WaitOwn(kDialogClassName, "Customize Keys");
    ASSERT_NE(nullptr, customize);
    for (int id : {kScreenText, kWindowText, kAreaText, kEditText}) EXPECT_EQ("", Text(customize, id)) << id;
    ASSERT_TRUE(CloseWith(customize, IDOK));
    EXPECT_EQ(defaults_, FileBytes(path_));
}

TEST_F(HotKeyDialogs, NoHotKeyFiresWhileAKeyDialogIsOpen) {
    HWND customize = OpenCustomize();
    ASSERT_NE(nullptr, customize);
    HWND keys = OpenKeyDialog(customize, kScreenButton, "Screen Keys");
    ASSERT_NE(nullptr, keys);
    ASSERT_TRUE(marker_.Show(RGB(200, 30, 120)));
    ASSERT_TRUE(target_.TakeFocus());
    ASSERT_TRUE(target_.Press({VK_CONTROL, VK_SHIFT, VK_F12}));
    // Held together, every other event counts: press CTRL, F12's press, SHIFT's release.
    EXPECT_EQ("CTRL+F12+SHIFT", Text(keys, kScreenLabel)) << "the dialog had the keys";
    ExpectNoCapture(RGB(200, 30, 120), "the screen keys while the key dialog is open");
    ASSERT_TRUE(CloseWith(keys, IDCANCEL));
    ASSERT_TRUE(CloseWith(customize, IDOK));

    ASSERT_TRUE(target_.TakeFocus());
    ASSERT_TRUE(target_.Press({VK_CONTROL, VK_SHIFT, VK_F12}));
    EXPECT_TRUE(CaptureShows(RGB(200, 30, 120))) << "and once it is closed they do";
}

TEST_F(HotKeyDialogs, KeysTypedIntoEachKindsDialogAreSavedForThatKindAlone) {
    HWND customize = OpenCustomize();
    ASSERT_NE(nullptr, customize);
    struct Case {
        int kind;
        int button;
        const char* caption;
        int label;  // in the key dialog
        int text;   // in Customize Keys
        std::vector<std::pair<WORD, const char*>> steps;
        HotKeys record;
    } cases[] = {
        {HK_SCREEN, kScreenButton, "Screen Keys", kScreenLabel, kScreenText,
         {{VK_CONTROL, "CTRL"}, {VK_F2, "CTRL+F2"}}, HotKeys(VK_CONTROL, VK_F2, 0, 2)},
        {HK_WINDOW, kWindowButton, "Window Keys", kWindowLabel, kWindowText,
         {{VK_SHIFT, "SHIFT"}, {VK_F3, "SHIFT+F3"}}, HotKeys(VK_SHIFT, VK_F3, 0, 2)},
        {HK_AREA, kAreaButton, "Area Keys", kAreaLabel, kAreaText,
         {{VK_CONTROL, "CTRL"}, {VK_SHIFT, "CTRL+SHIFT"}, {VK_F4, "CTRL+SHIFT+F4"}},
         HotKeys(VK_CONTROL, VK_SHIFT, VK_F4, 3)},
        {HK_EDIT, kEditButton, "Edit Keys", kEditLabel, kEditText, {{VK_F6, "F6"}}, HotKeys(VK_F6, 0, 0, 1)},
    };
    const int allTexts[4] = {kScreenText, kWindowText, kAreaText, kEditText};
    std::string shown[4];
    for (int i = 0; i < 4; ++i) shown[i] = kDefaultTexts[i];
    std::vector<unsigned char> expected = defaults_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        HWND keys = OpenKeyDialog(customize, c.button, c.caption);
        ASSERT_NE(nullptr, keys);
        ASSERT_TRUE(app_.Foreground(keys));
        for (const auto& step : c.steps) ASSERT_NO_FATAL_FAILURE(TypeIntoDialog(keys, c.label, {step}));
        ASSERT_TRUE(CloseWith(keys, IDOK));

        const std::string text = c.steps.back().second;
        shown[c.kind - 1] = text;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(shown[i], Text(customize, allTexts[i])) << "label " << allTexts[i];
        std::memcpy(expected.data() + HotKeyRecordOffset(c.kind), &c.record, sizeof c.record);
        std::vector<unsigned char> bytes = FileBytes(path_);
        ASSERT_EQ(248u, bytes.size());
        EXPECT_STREQ(text.c_str(), reinterpret_cast<const char*>(bytes.data() + HotKeyTextOffset(c.kind)));
        // The text field's bytes after the terminator are the dialog's; all else is known.
        std::memcpy(expected.data() + HotKeyTextOffset(c.kind), bytes.data() + HotKeyTextOffset(c.kind),
                    kHotKeyTextSize);
        EXPECT_EQ(expected, bytes) << "the kind's record and text, and nothing of another kind";
    }
    ASSERT_TRUE(CloseWith(customize, IDOK));
}

TEST_F(HotKeyDialogs, EnterTypedIntoTheKeyDialogIsAKeyAndOnlyTheOKButtonSaves) {
    HWND customize = OpenCustomize();
    ASSERT_NE(nullptr, customize);
    HWND keys = OpenKeyDialog(customize, kScreenButton, "Screen Keys");
    ASSERT_NE(nullptr, keys);
    ASSERT_TRUE(app_.Foreground(keys));
    ASSERT_NO_FATAL_FAILURE(
        TypeIntoDialog(keys, kScreenLabel, {{VK_CONTROL, "CTRL"}, {VK_F5, "CTRL+F5"}, {VK_RETURN, "CTRL+F5+ENTER"}}));
    SyncWithTessary();  // the Enter has been through the dialog manager too
    EXPECT_TRUE(IsWindow(keys)) << "Enter did not close the dialog";
    EXPECT_EQ(defaults_, FileBytes(path_)) << "nor save what the label had not shown";

    ASSERT_TRUE(CloseWith(keys, IDOK));
    EXPECT_EQ("CTRL+F5+ENTER", Text(customize, kScreenText));
    std::vector<unsigned char> bytes = FileBytes(path_);
    ASSERT_EQ(248u, bytes.size());
    const unsigned char record[12] = {0x11, 0, 0x74, 0, 0x0D, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes.data(), record, 12)) << "OK saved what the label showed";
    EXPECT_STREQ("CTRL+F5+ENTER", reinterpret_cast<const char*>(bytes.data() + 48));

    // Escape still cancels: nothing is saved.
    const std::vector<unsigned char> saved = bytes;
    keys = OpenKeyDialog(customize, kWindowButton, "Window Keys");
    ASSERT_NE(nullptr, keys);
    ASSERT_TRUE(app_.Foreground(keys));
    ASSERT_NO_FATAL_FAILURE(TypeIntoDialog(keys, kWindowLabel, {{VK_CONTROL, "CTRL"}}));
    SendKey(VK_ESCAPE, false);
    SendKey(VK_ESCAPE, true);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(keys); }, 5000));
    EXPECT_EQ(saved, FileBytes(path_));
    EXPECT_EQ(kDefaultTexts[1], Text(customize, kWindowText));
    ASSERT_TRUE(CloseWith(customize, IDOK));
}

TEST_F(HotKeyDialogs, EnterOrEscapeThatAnswersTheDialogsBoxAddsNoKey) {
    HWND customize = OpenCustomize();
    ASSERT_NE(nullptr, customize);
    HWND keys = OpenKeyDialog(customize, kAreaButton, "Area Keys");
    ASSERT_NE(nullptr, keys);

    ClickCentre(GetDlgItem(keys, IDOK));
    ASSERT_TRUE(BoxAnsweredWith(VK_RETURN, "Error", "You Must Enter At Least One Keystroke!"));
    ASSERT_TRUE(app_.Foreground(keys));
    // A key that Enter had joined would show before this one.
    ASSERT_NO_FATAL_FAILURE(TypeIntoDialog(keys, kAreaLabel, {{VK_CONTROL, "CTRL"}}));

    HANDLE holder = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    ClickCentre(GetDlgItem(keys, IDOK));
    const bool answered = BoxAnsweredWith(VK_ESCAPE, "", "Open File For Read Failed");
    CloseHandle(holder);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(app_.Foreground(keys));
    ASSERT_NO_FATAL_FAILURE(TypeIntoDialog(keys, kAreaLabel, {{VK_F6, "CTRL+F6"}}));

    ASSERT_TRUE(CloseWith(keys, IDOK));
    EXPECT_EQ("CTRL+F6", Text(customize, kAreaText));
    std::vector<unsigned char> bytes = FileBytes(path_);
    ASSERT_EQ(248u, bytes.size());
    const unsigned char keysSaved[4] = {0x11, 0, 0x75, 0};
    EXPECT_EQ(0, std::memcmp(bytes.data() + HotKeyRecordOffset(HK_AREA), keysSaved, 4));
    EXPECT_EQ(2, bytes[HotKeyRecordOffset(HK_AREA) + 8]) << "count 2";
    ASSERT_TRUE(CloseWith(customize, IDOK));
}

TEST_F(HotKeyDialogs, AKeyRefusedAfterThreeKeysLeavesTheCountThatTheLabelShows) {
    HWND customize = OpenCustomize();
    ASSERT_NE(nullptr, customize);
    HWND keys = OpenKeyDialog(customize, kScreenButton, "Screen Keys");
    ASSERT_NE(nullptr, keys);
    ASSERT_TRUE(target_.TakeFocus());
    for (WORD k : {VK_CONTROL, VK_SHIFT, VK_F5}) ASSERT_TRUE(target_.Tap(k));
    // F5's release began a new entry; ALT, never a key, is refused in it.
    ASSERT_TRUE(target_.Tap(VK_MENU));
    EXPECT_EQ("CTRL+SHIFT+F5", Text(keys, kScreenLabel));
    ASSERT_TRUE(CloseWith(keys, IDOK));
    ASSERT_TRUE(CloseWith(customize, IDOK));

    std::vector<unsigned char> bytes = FileBytes(path_);
    ASSERT_EQ(248u, bytes.size());
    const unsigned char record[12] = {0x11, 0, 0x10, 0, 0x74, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes.data(), record, 12)) << "the three keys the label showed, with count 3";
    EXPECT_STREQ("CTRL+SHIFT+F5", reinterpret_cast<const char*>(bytes.data() + 48));
    ASSERT_TRUE(marker_.Show(RGB(30, 200, 90)));
    ASSERT_TRUE(target_.TakeFocus());
    ASSERT_TRUE(target_.Press({VK_CONTROL, VK_SHIFT, VK_F5}));
    EXPECT_TRUE(CaptureShows(RGB(30, 200, 90))) << "and they work as the screen keys";
}
