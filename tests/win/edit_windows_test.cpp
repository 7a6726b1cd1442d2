// The edit windows in this process, on the program's own resources (Tessary.exe beside the
// tests, loaded as a data file): a hundred windows opened, cropped, resized, mirrored, rotated,
// taken through the four depths and closed leave live GDI objects, blocks and process memory
// where they began; and a save from an edit window at 4 bits checks "&4 Bit" in the real main
// window's menu.
#include "app/MainDialog.h"
#include "app/SaveCommand.h"
#include "app/TrayIcon.h"
#include "app/res/resource.h"
#include "base/Messages.h"
#include "capture/CaptureState.h"
#include "capture/Overlay.h"
#include "edit/EditState.h"
#include "edit/EditWindow.h"
#include "edit/Undo.h"
#include "framework/WinApp.h"
#include "image/BmpOpen.h"
#include "image/Dib.h"
#include "image/Globals.h"
#include "image/Pixelate.h"
#include "image/ScreenConvert.h"
#include "image/SaveFile.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WinWait.h"
#include "tests/win/image_fixture.h"
#include "tests/win/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using imagetest::ImageWorld;
using tessary_test::PrivateBytes;

std::vector<std::string> s_boxes;
int RecordBox(const MessageRequest& request) {
    s_boxes.push_back(request.text);
    return IDOK;
}

// ---- Driving the edit commands inside this thread ----

// The second click of a crop, given when the selection has taken the first: the crop loop calls
// the host's mouse-hook removal at every step it draws.
// The cursor is put at p and the display's own report of the move has been taken in, so that
// no late report puts it back (seen on the 8-bit display) while the crop reads it.
void PutCursor(POINT p) {
    for (int i = 0; i < 200; ++i) {
        SetCursorPos(p.x, p.y);
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        POINT now = {};
        GetCursorPos(&now);
        if (now.x == p.x && now.y == p.y && i >= 2) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The overlay's last label and band as each crop step begins (the state the step before left).
struct CropStepState {
    POINT lastLabel;
    SIZE lastLabelSize;
    RECT lastBand;
};
std::vector<CropStepState> s_cropSteps;

HWND s_cropWindow = nullptr;
POINT s_secondClick = {};
bool s_secondGiven = false;
void GiveSecondClick() {
    s_cropSteps.push_back(CropStepState{g_selectionBand.m_ptLastLabel, g_selectionBand.m_sizeLastLabel, g_selectionBand.m_rcLastBand});
    if (s_secondGiven || !s_cropWindow) return;
    s_secondGiven = true;
    PutCursor(s_secondClick);
    PostMessageA(s_cropWindow, WM_LBUTTONDOWN, MK_LBUTTON, 0);
}

// The crop takes the mouse hook off at each step of its band: the moment to give the second
// click.
class CropHost final : public hosttest::TestHost {
public:
    void SetMouseHook(bool bInstall) override {
        TestHost::SetMouseHook(bInstall);
        if (!bInstall) GiveSecondClick();
    }
    // The Open dialog's answer, where a test gives one.
    bool RunOpenDialog(std::string* path) override { return openAnswer && openAnswer(path); }

    bool (*openAnswer)(std::string*) = nullptr;
};

// Answers the Resize dialog from a timer of this thread, which its modal loop serves.
const char* s_resizeWidth = "";
const char* s_resizeHeight = "";
WORD s_resizeButton = IDOK;
int s_proposedWidth = 0, s_proposedHeight = 0;  // what the dialog showed before it was answered
void CALLBACK AnswerResize(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = nullptr;
    while ((dialog = FindWindowExA(nullptr, dialog, kDialogClassName, "ReSize")) != nullptr)
        if (GetWindowThreadProcessId(dialog, nullptr) == GetCurrentThreadId()) break;
    if (!dialog) return;
    KillTimer(nullptr, id);
    s_proposedWidth = static_cast<int>(GetDlgItemInt(dialog, 1062, nullptr, FALSE));
    s_proposedHeight = static_cast<int>(GetDlgItemInt(dialog, 1063, nullptr, FALSE));
    SetDlgItemTextA(dialog, 1062, s_resizeWidth);
    SetDlgItemTextA(dialog, 1063, s_resizeHeight);
    SendMessageA(dialog, WM_COMMAND, s_resizeButton, 0);
}

void Command(HWND hwnd, WORD id) {
    SendMessageA(hwnd, WM_COMMAND, id, 0);
    // The screen-wide invalidation is a seam here: this window repaints now.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    PumpMessages();
}

class EditWindowLeaks : public ImageWorld {
protected:
    void SetUp() override {
        ImageWorld::SetUp();
        m_resources = LoadLibraryExA((ProgramFolder() + "\\Tessary.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, m_resources) << "Tessary.exe beside the tests";
        g_cxScreen = GetSystemMetrics(SM_CXSCREEN);
        g_cyScreen = GetSystemMetrics(SM_CYSCREEN);
        g_rcCapture = RECT{0, 0, kW, kH};
        g_bHaveImage = true;
        m_hwndMain = CreateWindowA("STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        m_host.hwnd = m_hwndMain;
        SetEditHost(&m_host);
        g_pEditSlots = m_slots;
        m_previousSink = SetMessageSink(RecordBox);
        s_boxes.clear();
        RegisterEditClasses(reinterpret_cast<HINSTANCE>(m_resources));
    }

    void TearDown() override {
        PumpMessages();
        SetMessageSink(m_previousSink);
        SetEditHost(nullptr);
        g_pEditSlots = nullptr;
        for (EditSlot& slot : m_slots) {
            slot.ReleaseImages();
            slot.m_hdcView.Destroy();
            slot.m_hdcFull.Destroy();
        }
        for (HWND& hwnd : g_hwndEdit) hwnd = nullptr;
        DestroyWindow(m_hwndMain);
        g_bHaveImage = false;
        g_rcCapture = RECT{};
        if (m_resources) FreeLibrary(m_resources);
        ImageWorld::TearDown();
    }

    // What the Edit command does before its loop.
    HWND Open() {
        HWND hwnd = CreateEditWindow(reinterpret_cast<HINSTANCE>(m_resources));
        if (!hwnd) return nullptr;
        g_hwndEdit[g_iCurEdit] = hwnd;
        ++g_nEditWindows;
        g_pEditSlots[g_iCurEdit].m_iDepth = g_iColorDepth;
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
        PumpMessages();
        return hwnd;
    }

    void Crop(HWND hwnd, POINT first, POINT second) {
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        PutCursor(POINT{origin.x + first.x, origin.y + first.y});
        s_cropWindow = hwnd;
        s_secondClick = POINT{origin.x + second.x, origin.y + second.y};
        s_secondGiven = false;
        PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        Command(hwnd, IDM_EDIT_CROP);
    }

    void Resize(HWND hwnd, const char* width, const char* height, WORD button = IDOK) {
        s_resizeWidth = width;
        s_resizeHeight = height;
        s_resizeButton = button;
        SetTimer(nullptr, 0, 10, AnswerResize);
        Command(hwnd, IDM_EDIT_RESIZE);
    }

    // A drag with the left button, as the mouse gives it to the window, in client coordinates.
    void Drag(HWND hwnd, POINT from, POINT to, bool escape = false) {
        SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        SendMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
        SendMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        if (escape) SendMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
        PumpMessages();
    }

    // One window of a pair is edited and the pair closed: the second first (its view image is
    // released on its own), then the last one (every slot lets its images go).
    void Round(int i) {
        HWND edited = Open();
        HWND other = Open();
        ASSERT_NE(nullptr, edited);
        ASSERT_NE(nullptr, other);
        SetForegroundWindow(edited);
        Command(edited, 0);  // its activation makes its slot current
        g_iCurEdit = 0;
        Crop(edited, POINT{5 + i % 7, 3}, POINT{90, 60 - i % 5});
        ASSERT_TRUE(s_secondGiven) << "the crop took both clicks";
        Resize(edited, i % 2 ? "70" : "", "44");
        Command(edited, IDM_EDIT_MIRROR);
        Command(edited, IDM_EDIT_ROTATE);
        for (WORD depth : {IDM_EDIT_DEPTH_4, IDM_EDIT_DEPTH_8, IDM_EDIT_DEPTH_16, IDM_EDIT_DEPTH_24}) Command(edited, depth);
        // Back through the depths and the rotation, forward once, and a new change that drops
        // the redo steps.
        for (int k = 0; k < 5; ++k) Command(edited, IDM_EDIT_UNDO);
        Command(edited, IDM_EDIT_REDO);
        Command(edited, IDM_EDIT_MIRROR);
        Command(edited, IDM_DRAW_PIXELATE);
        Drag(edited, POINT{3 + i % 11, 2}, POINT{40, 25 + i % 9});
        for (WORD tool : {IDM_DRAW_RECTANGLE, IDM_DRAW_ELLIPSE, IDM_DRAW_LINE, IDM_DRAW_ARROW, IDM_DRAW_PEN,
                          IDM_DRAW_HIGHLIGHTER}) {
            Command(edited, tool);
            Drag(edited, POINT{2, 3 + i % 4}, POINT{30 + i % 7, 20}, tool == IDM_DRAW_PEN && i % 2);
        }
        Command(edited, IDM_EDIT_UNDO);
        Command(edited, IDM_DRAW_TEXT);
        SendMessageA(edited, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        for (char c : std::string("Tx\b\r")) SendMessageA(edited, WM_CHAR, static_cast<unsigned char>(c), 0);
        Command(edited, IDM_DRAW_STEP);
        SendMessageA(edited, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        if (i % 2) Command(edited, IDM_EDIT_UNDO);
        if (i % 3 == 0) Command(other, IDM_EDIT_MIRROR);  // the other window's history goes with it
        DestroyWindow(other);
        DestroyWindow(edited);
        PumpMessages();
        ASSERT_EQ(0, g_nEditWindows);
    }

    HMODULE m_resources = nullptr;
    HWND m_hwndMain = nullptr;
    CropHost m_host;
    EditSlot m_slots[kEditWindows];
    MessageSink m_previousSink = nullptr;
};

TEST_F(EditWindowLeaks, AHundredEditedWindowsEndWhereTheyBegan) {
    // The rounds do what the test says: a cut, a stretch, a rotation of the stretched picture.
    {
        HWND hwnd = Open();
        ASSERT_NE(nullptr, hwnd);
        g_iCurEdit = 0;
        Crop(hwnd, POINT{10, 5}, POINT{90, 65});
        EXPECT_EQ(80, m_slots[0].m_cx);
        EXPECT_EQ(60, m_slots[0].m_cy);
        Resize(hwnd, "50", "30");
        EXPECT_EQ(50, m_slots[0].m_cx);
        EXPECT_EQ(30, m_slots[0].m_cy);
        Command(hwnd, IDM_EDIT_ROTATE);
        EXPECT_EQ(30, m_slots[0].m_cx);
        EXPECT_EQ(50, m_slots[0].m_cy);
        DestroyWindow(hwnd);
        PumpMessages();
    }
    for (int i = 0; i < 5; ++i) Round(i);  // warm up: heaps and caches reach their size
    ASSERT_FALSE(HasFatalFailure());
    const long objects = LiveTrackedGdiObjects();
    const long blocks = DibLiveBlocks();
    const long conversions = LiveConversionBlocks();
    const SIZE_T memory = PrivateBytes();

    for (int i = 0; i < 100; ++i) {
        Round(i);
        if (HasFatalFailure()) return;
    }

    EXPECT_TRUE(s_boxes.empty()) << s_boxes.front();
    EXPECT_EQ(objects, LiveTrackedGdiObjects()) << "live GDI objects and DCs";
    EXPECT_EQ(blocks, DibLiveBlocks());
    EXPECT_EQ(conversions, LiveConversionBlocks());
    // A round makes two pairs of 121 x 77 images, a cut, a stretch and eight conversions: a
    // leak of any of them per round would add well over 2 MB.
    if (memory != 0) {
        const SIZE_T after = PrivateBytes();
        EXPECT_LT(after, memory + 2 * 1024 * 1024) << "private bytes " << memory << " -> " << after;
    }
}

// ---- Faults of the edit commands ----

// A BMP of w x h at 8 bits, RLE compressed and ending at once (every pixel colour 0): a few
// bytes on disk for any size.
std::vector<unsigned char> Rle8Bmp(int w, int h) {
    std::vector<unsigned char> out;
    auto put = [&](unsigned v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const unsigned table = 2 * 4, data = 2;
    out.push_back('B');
    out.push_back('M');
    put(54 + table + data, 4), put(0, 4), put(54 + table, 4);
    put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(8, 2), put(BI_RLE8, 4), put(data, 4);
    put(0, 4), put(0, 4), put(2, 4), put(0, 4);
    put(0x00FF0000, 4), put(0x000000FF, 4);  // red, blue
    put(0x00, 1), put(0x01, 1);                // end of bitmap
    return out;
}

// A 1-bit BMP of w x h whose pixels the file leaves out (the reader fills them with colour 0).
std::vector<unsigned char> EmptyMonoBmp(int w, int h) {
    std::vector<unsigned char> out = Rle8Bmp(w, h);
    out.resize(54 + 8);
    out[2] = 54 + 8;          // the file's size
    out[10] = 54 + 8;         // the pixels' offset: right after the table
    out[28] = 1;              // 1 bit per pixel
    out[30] = BI_RGB;         // uncompressed
    out[34] = out[35] = 0;    // no stated size
    return out;
}

std::string s_openPath;
bool AnswerOpen(std::string* path) {
    *path = s_openPath;
    return true;
}

class EditCommandFaults : public EditWindowLeaks {
protected:
    void SetUp() override {
        EditWindowLeaks::SetUp();
        m_host.openAnswer = AnswerOpen;
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        m_folder = std::string(temp) + "tessary_edit_faults_" + std::to_string(GetCurrentProcessId()) + "_";
    }

    void TearDown() override {
        for (HWND hwnd : g_hwndEdit)
            if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        PumpMessages();
        for (const std::string& file : m_files) DeleteFileA(file.c_str());
        EditWindowLeaks::TearDown();
    }

    std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
        m_files.push_back(m_folder + name);
        tessary_e2e::WriteBytes(m_files.back(), bytes);
        return m_files.back();
    }

    std::string m_folder;
    std::vector<std::string> m_files;
};

TEST_F(EditCommandFaults, OpenOfAPictureTooLargeForTheDisplayLeavesSlotPictureAndWindowAsTheyWere) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    EditSlot& slot = m_slots[0];
    {
        SCOPED_TRACE("a file the display can hold is taken: the command reaches its bitmaps");
        s_openPath = WriteFile("small.bmp", Rle8Bmp(40, 30));
        Command(hwnd, IDM_EDIT_OPEN);
        EXPECT_TRUE(s_boxes.empty());
        EXPECT_EQ(40, slot.m_cx);
        EXPECT_EQ(30, slot.m_cy);
    }
    const HBITMAP view = slot.m_hdcView.Bitmap(), full = slot.m_hdcFull.Bitmap();
    const COLORREF pixel = GetPixel(slot.m_hdcView, 5, 5);
    RECT before;
    GetWindowRect(hwnd, &before);

    // 45000 x 45000 at 1 bit is a block the reader accepts, and a bitmap that no 32-bit process
    // can make at the display's depth (2 GB even at 8 bits).
    s_openPath = WriteFile("huge.bmp", EmptyMonoBmp(45000, 45000));
    Command(hwnd, IDM_EDIT_OPEN);
    ASSERT_EQ(1u, s_boxes.size()) << "the user is told";
    EXPECT_EQ(kPictureTooLargeText, s_boxes[0]) << "too large, not invalid";
    EXPECT_EQ(view, slot.m_hdcView.Bitmap()) << "the view image is the one it was";
    EXPECT_EQ(full, slot.m_hdcFull.Bitmap()) << "and so is the full image";
    EXPECT_EQ(pixel, GetPixel(slot.m_hdcView, 5, 5));
    EXPECT_EQ(40, slot.m_cx) << "the slot keeps its size";
    EXPECT_EQ(30, slot.m_cy);
    RECT after;
    GetWindowRect(hwnd, &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "the window keeps its size";
}

TEST_F(EditCommandFaults, ResizeCancelledAfterAConfirmedResizeChangesNothing) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    EditSlot& slot = m_slots[0];
    Resize(hwnd, "80", "60");
    ASSERT_EQ(80, slot.m_cx);
    ASSERT_EQ(60, slot.m_cy);
    Crop(hwnd, POINT{10, 5}, POINT{40, 25});
    ASSERT_TRUE(s_secondGiven);
    ASSERT_EQ(30, slot.m_cx);
    ASSERT_EQ(20, slot.m_cy);
    ASSERT_TRUE(slot.m_bCropped);
    RECT before;
    GetWindowRect(hwnd, &before);
    const int cxResized = g_cxResized, cyResized = g_cyResized;

    Resize(hwnd, "200", "100", IDCANCEL);
    EXPECT_EQ(30, slot.m_cx) << "the cut keeps its size";
    EXPECT_EQ(20, slot.m_cy);
    EXPECT_TRUE(slot.m_bCropped) << "a save still takes the cut's extent";
    EXPECT_FALSE(slot.m_bStretchPending);
    EXPECT_EQ(cxResized, g_cxResized);
    EXPECT_EQ(cyResized, g_cyResized);
    RECT after;
    GetWindowRect(hwnd, &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "the window is not grown to the earlier target";
}

// Open starts the slot afresh: nothing of the picture before it (a resize target, a crop, its
// selection, the count of step markers) sizes what comes after it; Undo of the Open brings it back.
// Pure colours, which a palette display shows as they are: magenta in the bottom-right corner.
COLORREF OpenedFileAt(int x, int y) { return x >= 48 && y >= 36 ? RGB(255, 0, 255) : RGB(0, 255, 255); }

TEST_F(EditCommandFaults, OpenStartsTheSlotAfreshAndUndoOfTheOpenBringsTheOldStateBack) {
    s_openPath = WriteFile("opened.bmp", tessary_e2e::Bmp24(64, 48, OpenedFileAt));
    struct Case {
        const char* what;
        std::function<void(HWND)> before;
    } cases[] = {
        {"a resize", [&](HWND hwnd) { Resize(hwnd, "30", "20"); }},
        {"a crop", [&](HWND hwnd) { Crop(hwnd, POINT{10, 5}, POINT{40, 25}); }},
        {"a resize, then a crop", [&](HWND hwnd) {
             Resize(hwnd, "90", "70");
             Crop(hwnd, POINT{10, 5}, POINT{40, 25});
         }},
        {"two step markers", [&](HWND hwnd) {
             Command(hwnd, IDM_DRAW_STEP);
             for (int x : {20, 60}) {
                 SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 20));
                 SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, 20));
             }
             PumpMessages();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND hwnd = Open();
        ASSERT_NE(nullptr, hwnd);
        g_iCurEdit = EditSlotIndex(hwnd);
        EditSlot& slot = m_slots[g_iCurEdit];
        c.before(hwnd);
        const bool resized = slot.m_bResized, cropped = slot.m_bCropped;
        const int markers = slot.m_nStepMarkers, cx = slot.m_cx, cy = slot.m_cy;
        const RECT sel = slot.m_rcSel;

        Command(hwnd, IDM_EDIT_OPEN);
        ASSERT_EQ(64, slot.m_cx);
        ASSERT_EQ(48, slot.m_cy);
        EXPECT_FALSE(slot.m_bResized) << "no resize target: the save takes the opened picture's size";
        EXPECT_FALSE(slot.m_bCropped) << "no crop gives it its extent";
        EXPECT_FALSE(slot.m_bCropPending || slot.m_bStretchPending) << "nor cuts or stretches it at the next paint";
        const RECT whole = {0, 0, 64, 48};
        EXPECT_TRUE(EqualRect(&whole, &slot.m_rcSel)) << "the selection is the whole picture";
        EXPECT_EQ(0, slot.m_nStepMarkers) << "the next step marker is number 1";
        EXPECT_EQ(OpenedFileAt(0, 0), GetPixel(slot.m_hdcView, 0, 0)) << "the file is the picture";
        EXPECT_EQ(OpenedFileAt(63, 47), GetPixel(slot.m_hdcView, 63, 47)) << "all of it";

        // Undo of the Open: the picture before it, with its state.
        Command(hwnd, IDM_EDIT_UNDO);
        EXPECT_EQ(cx, slot.m_cx);
        EXPECT_EQ(cy, slot.m_cy);
        EXPECT_EQ(resized, slot.m_bResized);
        EXPECT_EQ(cropped, slot.m_bCropped);
        EXPECT_EQ(markers, slot.m_nStepMarkers);
        EXPECT_TRUE(EqualRect(&sel, &slot.m_rcSel));
        Command(hwnd, IDM_EDIT_REDO);
        ASSERT_EQ(64, slot.m_cx);

        // The first Resize dialog of the slot proposes the opened picture's size.
        Resize(hwnd, "1", "1", IDCANCEL);
        EXPECT_EQ(64, s_proposedWidth);
        EXPECT_EQ(48, s_proposedHeight);
        DestroyWindow(hwnd);
        PumpMessages();
        ASSERT_EQ(0, g_nEditWindows);
        for (EditSlot& s : m_slots) s.m_bResizeFromSel = true;  // each case its first dialog
    }
}

// After a window closes every live window hears an activation notice, and the last one told
// (the highest index) becomes current, while the window that stays active is another one.
// Its commands must still act on its own picture.
TEST_F(EditCommandFaults, CommandsActOnTheSlotOfTheirWindowAfterAnotherWindowCloses) {
    // The first pixels of the top rows before the command: of its window's picture, at both
    // ends, and of the other's.
    struct Corners {
        COLORREF ownLeft, ownRight, otherLeft;
    };
    struct Case {
        const char* what;
        std::function<void(HWND)> run;
        std::function<void(const EditSlot& own, const EditSlot& other, const Corners& before)> check;
    } cases[] = {
        {"Mirror", [&](HWND hwnd) { Command(hwnd, IDM_EDIT_MIRROR); },
         [](const EditSlot& own, const EditSlot& other, const Corners& before) {
             ASSERT_NE(before.ownLeft, before.ownRight);
             EXPECT_EQ(before.ownRight, GetPixel(own.m_hdcView, 0, 0)) << "its picture is mirrored";
             EXPECT_EQ(before.ownLeft, GetPixel(own.m_hdcView, kW - 1, 0));
             EXPECT_EQ(before.otherLeft, GetPixel(other.m_hdcView, 0, 0)) << "the other is not";
         }},
        {"Rotate", [&](HWND hwnd) { Command(hwnd, IDM_EDIT_ROTATE); },
         [](const EditSlot& own, const EditSlot& other, const Corners&) {
             EXPECT_EQ(kH, own.m_cx);
             EXPECT_EQ(kH, other.m_cx) << "the other turned once, before";
         }},
        {"4 Bit", [&](HWND hwnd) { Command(hwnd, IDM_EDIT_DEPTH_4); },
         [](const EditSlot& own, const EditSlot& other, const Corners&) {
             EXPECT_EQ(4, own.m_iDepth);
             EXPECT_EQ(24, other.m_iDepth);
         }},
        {"Resize", [&](HWND hwnd) { Resize(hwnd, "50", "30"); },
         [](const EditSlot& own, const EditSlot& other, const Corners&) {
             EXPECT_EQ(50, own.m_cx);
             EXPECT_EQ(kH, other.m_cx);
             EXPECT_FALSE(other.m_bResized);
         }},
        {"Save", [&](HWND hwnd) { Command(hwnd, IDM_EDIT_SAVE); },
         [](const EditSlot& own, const EditSlot& other, const Corners&) {
             ASSERT_NE(own.m_cx, other.m_cx) << "the two pictures differ in size";
             EXPECT_EQ(own.m_cx, g_cxDraw) << "the size handed to the main window is its picture's";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_iColorDepth = 24;
        HWND first = Open(), second = Open(), third = Open();
        ASSERT_TRUE(first && second && third);
        SetForegroundWindow(second);
        PumpMessages();
        Command(second, IDM_EDIT_ROTATE);  // the other picture: kH x kW
        SetForegroundWindow(first);
        PumpMessages();
        ASSERT_EQ(0, g_iCurEdit) << "the first window's activation makes its slot current";
        DestroyWindow(third);
        PumpMessages();
        ASSERT_EQ(1, g_iCurEdit) << "the notices of the closing leave the second slot current";
        const Corners before = {GetPixel(m_slots[0].m_hdcView, 0, 0), GetPixel(m_slots[0].m_hdcView, kW - 1, 0),
                                GetPixel(m_slots[1].m_hdcView, 0, 0)};
        c.run(first);
        PumpMessages();
        c.check(m_slots[0], m_slots[1], before);
        DestroyWindow(second);
        DestroyWindow(first);
        PumpMessages();
        ASSERT_EQ(0, g_nEditWindows);
    }
}

TEST_F(EditCommandFaults, FirstCropLabelIsCentredAsOneOfSizeZero) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    g_selectionBand.m_sizeLabel = SIZE{400, 200};  // what an earlier selection's last label leaves
    s_cropSteps.clear();
    Crop(hwnd, POINT{10, 5}, POINT{90, 65});
    ASSERT_TRUE(s_secondGiven);
    // The state after the second step, the first with a label: as the third step begins, or
    // at the end when the second click was the second step.
    CropStepState labelled = {g_selectionBand.m_ptLastLabel, g_selectionBand.m_sizeLastLabel, g_selectionBand.m_rcLastBand};
    if (s_cropSteps.size() > 2) labelled = s_cropSteps[2];
    const RECT& band = labelled.lastBand;
    ASSERT_FALSE(IsRectEmpty(&band));
    EXPECT_EQ((band.left + band.right) / 2, labelled.lastLabel.x) << "its top-left corner at the band's centre";
    EXPECT_EQ((band.top + band.bottom) / 2, labelled.lastLabel.y);
    EXPECT_GT(labelled.lastLabelSize.cx, 0) << "and it was drawn";
}

CBitmapOwner NoLabelBitmap(SIZE) { return CBitmapOwner(); }

// A label whose bitmap cannot be made is not drawn: the one on the screen stays, and stays the
// one that the next step erases.
TEST_F(EditCommandFaults, ALabelThatCannotBeMadeLeavesTheLastLabelDrawnAndRemembered) {
    auto area = [](POINT at, SIZE size) {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) pixels.push_back(GetPixel(g_hdcScreen, at.x + x, at.y + y));
        return pixels;
    };
    g_selectionBand.m_bFirstStep = true;
    g_selectionBand.m_szLastLabel[0] = '\0';
    g_selectionBand.m_nLastLabelLen = 0;
    g_selectionBand.m_ptLastLabel = POINT{};
    g_selectionBand.m_sizeLastLabel = SIZE{};
    g_selectionBand.Draw(RECT{300, 300, 420, 345});
    g_selectionBand.m_bFirstStep = false;
    g_selectionBand.Draw(RECT{300, 300, 430, 350});
    ASSERT_STREQ("130 X 50", g_selectionBand.m_szLastLabel);
    const POINT drawnAt = g_selectionBand.m_ptLastLabel;
    const SIZE drawnSize = g_selectionBand.m_sizeLastLabel;
    const std::vector<COLORREF> shown = area(drawnAt, drawnSize);

    const CreateLabelBitmapFn previous = SetLabelBitmapFactory(NoLabelBitmap);
    g_selectionBand.Draw(RECT{300, 300, 440, 355});
    SetLabelBitmapFactory(previous);
    EXPECT_STREQ("130 X 50", g_selectionBand.m_szLastLabel) << "the label on the screen is still the last one";
    EXPECT_EQ(drawnAt.x, g_selectionBand.m_ptLastLabel.x);
    EXPECT_EQ(drawnAt.y, g_selectionBand.m_ptLastLabel.y);
    EXPECT_EQ(drawnSize.cx, g_selectionBand.m_sizeLastLabel.cx);
    EXPECT_TRUE(area(drawnAt, drawnSize) == shown) << "and it was not erased";

    g_selectionBand.Draw(RECT{300, 300, 450, 360});  // the bitmaps again: this step erases it
    EXPECT_STREQ("150 X 60", g_selectionBand.m_szLastLabel);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    PumpMessages();
}

// ---- Undo and redo ----

// A 45 x 31 picture of three areas: blue on the left, green (bottom) and white (top) on the right.
const int kOpenW = 45, kOpenH = 31;
COLORREF OpenedPictureAt(int x, int y) {
    if (x < kOpenW / 2) return RGB(0, 0, 255);
    return kOpenH - 1 - y < kOpenH / 2 ? RGB(0, 255, 0) : RGB(255, 255, 255);
}

// A slot's picture as undo must give it back: both images' bytes and the state around them.
struct SlotPicture {
    std::vector<unsigned char> view, full;
    int cx, cy, depth;
    bool palette, cropped, resized;
};
std::vector<unsigned char> BytesOf(const CDibBlock& block) {
    const auto* p = static_cast<const unsigned char*>(DibLock(block.Get()));
    std::vector<unsigned char> bytes(p, p + (p ? DibBlockSize(block.Get()) : 0));
    DibUnlock(block.Get());
    return bytes;
}
SlotPicture PictureOf(const EditSlot& slot) {
    return {BytesOf(ReadSlotPixels(slot.m_hdcView, slot.m_cx, slot.m_cy)),
            BytesOf(ReadSlotPixels(slot.m_hdcFull, slot.m_cx, slot.m_cy)),
            slot.m_cx, slot.m_cy, slot.m_iDepth, slot.m_bPalette, slot.m_bCropped, slot.m_bResized};
}
::testing::AssertionResult Same(const SlotPicture& want, const SlotPicture& got) {
    if (want.cx != got.cx || want.cy != got.cy)
        return ::testing::AssertionFailure() << "size " << got.cx << "x" << got.cy << ", not " << want.cx << "x" << want.cy;
    if (want.depth != got.depth) return ::testing::AssertionFailure() << "depth " << got.depth << ", not " << want.depth;
    if (want.palette != got.palette || want.cropped != got.cropped || want.resized != got.resized)
        return ::testing::AssertionFailure() << "flags";
    if (want.view != got.view) return ::testing::AssertionFailure() << "the view image's pixels";
    if (want.full != got.full) return ::testing::AssertionFailure() << "the full image's pixels";
    return ::testing::AssertionSuccess();
}

class EditUndo : public EditWindowLeaks {
protected:
    bool Greyed(HWND hwnd, UINT id) { return (GetMenuState(GetMenu(hwnd), id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
};

TEST_F(EditUndo, EachKindOfChangeIsUndoneAndRedoneExactlyAndANewChangeDropsTheRedo) {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    s_openPath = std::string(temp) + "tessary_undo_" + std::to_string(GetCurrentProcessId()) + ".bmp";
    tessary_e2e::WriteBytes(s_openPath, tessary_e2e::Bmp24(kOpenW, kOpenH, OpenedPictureAt));
    m_host.openAnswer = AnswerOpen;

    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    g_iCurEdit = 0;
    EditSlot& slot = m_slots[0];
    EXPECT_TRUE(Greyed(hwnd, IDM_EDIT_UNDO)) << "nothing to undo yet";
    EXPECT_TRUE(Greyed(hwnd, IDM_EDIT_REDO));
    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"crop", [&] { Crop(hwnd, POINT{7, 4}, POINT{100, 66}); }},
        {"4 bits", [&] { Command(hwnd, IDM_EDIT_DEPTH_4); }},
        {"mirror at 4 bits", [&] { Command(hwnd, IDM_EDIT_MIRROR); }},
        {"24 bits", [&] { Command(hwnd, IDM_EDIT_DEPTH_24); }},
        {"resize", [&] { Resize(hwnd, "50", "37"); }},
        {"rotate", [&] { Command(hwnd, IDM_EDIT_ROTATE); }},
        {"16 bits", [&] { Command(hwnd, IDM_EDIT_DEPTH_16); }},
        {"open", [&] { Command(hwnd, IDM_EDIT_OPEN); }},
        {"mirror", [&] { Command(hwnd, IDM_EDIT_MIRROR); }},
    };
    std::vector<SlotPicture> pictures = {PictureOf(slot)};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        pictures.push_back(PictureOf(slot));
        ASSERT_FALSE(Same(pictures[pictures.size() - 2], pictures.back())) << "the change changed the picture";
        EXPECT_FALSE(Greyed(hwnd, IDM_EDIT_UNDO));
        EXPECT_TRUE(Greyed(hwnd, IDM_EDIT_REDO));
    }
    const size_t n = std::size(changes);
    for (size_t i = n; i-- > 0;) {
        SCOPED_TRACE(std::string("undo ") + changes[i].name);
        Command(hwnd, IDM_EDIT_UNDO);
        EXPECT_TRUE(Same(pictures[i], PictureOf(slot)));
        RECT client, window;
        GetClientRect(hwnd, &client);
        GetWindowRect(hwnd, &window);
        const int frame = (window.right - window.left) - client.right;
        EXPECT_EQ(std::max<int>(pictures[i].cx + frame, GetSystemMetrics(SM_CXMINTRACK)), window.right - window.left)
            << "the window takes the picture's width (or the narrowest a window can be)";
        EXPECT_FALSE(Greyed(hwnd, IDM_EDIT_REDO));
    }
    EXPECT_TRUE(Greyed(hwnd, IDM_EDIT_UNDO)) << "back at the first picture";
    Command(hwnd, IDM_EDIT_UNDO);
    EXPECT_TRUE(Same(pictures[0], PictureOf(slot))) << "nothing earlier";
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(std::string("redo ") + changes[i].name);
        Command(hwnd, IDM_EDIT_REDO);
        EXPECT_TRUE(Same(pictures[i + 1], PictureOf(slot)));
    }
    EXPECT_TRUE(Greyed(hwnd, IDM_EDIT_REDO)) << "at the last picture";
    // Three back, then a new change: what came after is gone, and undo leads back through it.
    for (int k = 0; k < 3; ++k) Command(hwnd, IDM_EDIT_UNDO);
    ASSERT_TRUE(Same(pictures[n - 3], PictureOf(slot)));
    Command(hwnd, IDM_EDIT_DEPTH_8);
    const SlotPicture eight = PictureOf(slot);
    EXPECT_TRUE(Greyed(hwnd, IDM_EDIT_REDO)) << "the redo steps went";
    Command(hwnd, IDM_EDIT_REDO);
    EXPECT_TRUE(Same(eight, PictureOf(slot))) << "redo does nothing";
    Command(hwnd, IDM_EDIT_UNDO);
    EXPECT_TRUE(Same(pictures[n - 3], PictureOf(slot)));
    Command(hwnd, IDM_EDIT_UNDO);
    EXPECT_TRUE(Same(pictures[n - 4], PictureOf(slot)));
    // Choosing the depth in effect changes nothing and leaves no step.
    const size_t steps = slot.m_history.UndoCount();
    Command(hwnd, slot.m_iDepth == 24 ? IDM_EDIT_DEPTH_24 : IDM_EDIT_DEPTH_16);
    EXPECT_EQ(steps, slot.m_history.UndoCount());
    DestroyWindow(hwnd);
    PumpMessages();
    EXPECT_EQ(0u, slot.m_history.Bytes()) << "a closed window's history is freed";
    DeleteFileA(s_openPath.c_str());
}

// Pixelate in both images at every depth: the full image's area becomes the block averages,
// the view the same converted at the slot's depth; Escape while dragging and a drag with no
// tool change nothing; undo gives the picture back.
TEST_F(EditUndo, PixelateAveragesBothImagesAtEveryDepthAndEscapeOrNoToolLeavesThePicture) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    EditSlot& slot = m_slots[0];
    const POINT from = {50, 35}, to = {13, 9};  // grown to 8,8 - 56,40
    const RECT grown = PixelateArea(RECT{from.x, from.y, to.x, to.y}, kW, kH);
    ASSERT_EQ(8, grown.left);
    ASSERT_EQ(40, grown.bottom);
    const SlotPicture before = PictureOf(slot);
    Drag(hwnd, from, to);
    EXPECT_TRUE(Same(before, PictureOf(slot))) << "no tool: the mouse changes nothing";
    EXPECT_FALSE(slot.m_history.CanUndo());
    Command(hwnd, IDM_DRAW_PIXELATE);
    EXPECT_TRUE(GetMenuState(GetMenu(hwnd), IDM_DRAW_PIXELATE, MF_BYCOMMAND) & MF_CHECKED);
    Drag(hwnd, from, to, true);
    EXPECT_TRUE(Same(before, PictureOf(slot))) << "Escape while dragging";
    EXPECT_FALSE(slot.m_history.CanUndo());

    for (WORD depth : {IDM_EDIT_DEPTH_24, IDM_EDIT_DEPTH_4, IDM_EDIT_DEPTH_8, IDM_EDIT_DEPTH_16}) {
        SCOPED_TRACE(depth);
        Command(hwnd, depth);
        const SlotPicture start = PictureOf(slot);
        // What the images must hold: the full image pixelated, and the view that picture as the
        // depth shows it, inside the grown area; elsewhere what they held.
        CDibBlock averaged = ReadSlotPixels(slot.m_hdcFull, kW, kH, 24);
        ASSERT_TRUE(PixelateDib(averaged.Get(), grown));
        // As the display keeps those colours (a palette display, the nearest it has).
        CBitmapOwner kept = BitmapFromPixels(averaged, kW, kH);
        CDcOwner keptDc = CDcOwner::CompatibleWith(g_hdcScreen);
        CSelectGuard keptSelected(keptDc, kept);
        CDibBlock want = ReadSlotPixels(keptDc, kW, kH, 24);
        CBitmapOwner viewBefore = BitmapFromPixels(ReadSlotPixels(slot.m_hdcView, kW, kH), kW, kH);
        CDcOwner old = CDcOwner::CompatibleWith(g_hdcScreen);
        CSelectGuard oldSelected(old, viewBefore);
        Drag(hwnd, from, to);
        CDibBlock full = ReadSlotPixels(slot.m_hdcFull, kW, kH, 24);
        EXPECT_EQ(BytesOf(want), BytesOf(full)) << "the full image";
        CDibBlock converted = ConvertDcToBlock(slot.m_hdcFull, slot.m_iDepth);
        ASSERT_TRUE(converted);
        CBitmapOwner shown = BitmapFromPixels(converted, kW, kH);
        CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
        CSelectGuard selected(work, shown);
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= grown.left && x < grown.right && y >= grown.top && y < grown.bottom;
                const COLORREF view = GetPixel(slot.m_hdcView, x, y);
                if (view != GetPixel(inside ? work.Get() : old.Get(), x, y)) ++wrong;
            }
        EXPECT_EQ(0, wrong) << "view pixels: the converted averages inside the area, the earlier ones outside";
        Command(hwnd, IDM_EDIT_UNDO);
        EXPECT_TRUE(Same(start, PictureOf(slot))) << "undo";
    }
    DestroyWindow(hwnd);
    PumpMessages();
}

// A shape drawn at 4 bits goes into the full image too: back at 24 bits it is still there, and
// the picture around it has its full colours again.
TEST_F(EditUndo, ShapesDrawnAtFourBitsStayWhenTheDepthGoesBackTo24) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    EditSlot& slot = m_slots[0];
    const COLORREF outsideBefore = GetPixel(slot.m_hdcFull, 60, 40);
    Command(hwnd, IDM_EDIT_DEPTH_4);
    Command(hwnd, IDM_DRAW_BLUE);
    Command(hwnd, IDM_DRAW_THICK);
    Command(hwnd, IDM_DRAW_RECTANGLE);
    Drag(hwnd, POINT{10, 10}, POINT{100, 60});
    Command(hwnd, IDM_DRAW_LINE);
    Drag(hwnd, POINT{5, 70}, POINT{110, 70});
    Command(hwnd, IDM_EDIT_DEPTH_24);
    for (HDC dc : {slot.m_hdcView.Get(), slot.m_hdcFull.Get()}) {
        EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc, 10, 30)) << "the rectangle's left edge";
        EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc, 55, 60)) << "its bottom edge";
        EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc, 50, 70)) << "the line";
        EXPECT_EQ(outsideBefore, GetPixel(dc, 60, 40)) << "inside the box: the first colours";
    }
    DestroyWindow(hwnd);
    PumpMessages();
}

// Step markers count up; an undone marker's number is given to the next one again.
TEST_F(EditUndo, StepMarkersCountUpAndAnUndoneNumberComesAgain) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    EditSlot& slot = m_slots[0];
    Command(hwnd, IDM_DRAW_STEP);
    auto click = [&](int x, int y) {
        SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PumpMessages();
    };
    click(20, 20);
    click(60, 20);
    EXPECT_EQ(2, slot.m_nStepMarkers);
    const SlotPicture two = PictureOf(slot);
    Command(hwnd, IDM_EDIT_UNDO);
    EXPECT_EQ(1, slot.m_nStepMarkers);
    click(60, 20);
    EXPECT_EQ(2, slot.m_nStepMarkers);
    EXPECT_TRUE(Same(two, PictureOf(slot))) << "the same marker 2 in the same place";
    Command(hwnd, IDM_EDIT_MIRROR);
    Command(hwnd, IDM_EDIT_UNDO);
    EXPECT_EQ(2, slot.m_nStepMarkers) << "other changes keep the count";
    DestroyWindow(hwnd);
    PumpMessages();
}

// ---- Drawings keep only what they change ----

// The window's view image copied into a bitmap of this test, for the platform to draw the
// expected picture on.
struct ViewCopy {
    explicit ViewCopy(const EditSlot& slot)
        : bitmap(CompatibleBitmap(g_hdcScreen, slot.m_cx, slot.m_cy)), dc(CDcOwner::CompatibleWith(g_hdcScreen)),
          selected(dc, bitmap), w(slot.m_cx), h(slot.m_cy) {
        BitBlt(dc, 0, 0, w, h, slot.m_hdcView, 0, 0, SRCCOPY);
    }
    std::vector<unsigned char> Bytes() { return BytesOf(ReadSlotPixels(dc, w, h)); }
    CBitmapOwner bitmap;
    CDcOwner dc;
    CSelectGuard selected;
    int w, h;
};

// A piece of a pen's stroke as the platform draws it (a dot where the stroke starts).
void Segment(HDC dc, POINT a, POINT b, COLORREF colour, int width, int rop) {
    CPenOwner pen(CreatePen(PS_SOLID, width, colour));
    CSelectGuard withPen(dc, pen);
    const int mode = SetROP2(dc, rop);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    if (a.x == b.x && a.y == b.y) LineTo(dc, b.x + 1, b.y);
    SetROP2(dc, mode);
}

// The drawing font as the program makes it.
CGdiOwner<HFONT> DrawingFont(int height) {
    return CGdiOwner<HFONT>(CreateFontW(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                        CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
}

void Text(HDC dc, POINT at, const std::wstring& text, COLORREF colour) {
    CGdiOwner<HFONT> font = DrawingFont(20);
    CSelectGuard withFont(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOutW(dc, at.x, at.y, text.c_str(), static_cast<int>(text.size()));
}

// Mouse messages as the window gets them while a drag holds the mouse: points beyond the
// client area come with negative or larger coordinates.
void Stroke(HWND hwnd, std::initializer_list<POINT> points) {
    const POINT* p = points.begin();
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p->x, p->y));
    for (++p; p + 1 < points.end(); ++p) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p->x, p->y));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p->x, p->y));
    PumpMessages();
}

// Each drawing tool once, at and beyond the picture's edges: the picture is what the platform
// draws with the same calls (a stroke's points where the mouse was, outside the picture too, a
// text in UTF-16), the step the history keeps is the drawing's rectangle and not the whole
// picture, and undo and redo give back exactly the pictures before and after.
TEST_F(EditUndo, EachDrawingKeepsItsRectangleAndIsUndoneAndRedoneExactly) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    ASSERT_TRUE(IsWindowUnicode(hwnd)) << "the window takes its characters in UTF-16";
    EditSlot& slot = m_slots[0];
    const COLORREF red = RGB(255, 0, 0), yellow = RGB(255, 255, 0);
    const std::wstring typed = L"\u0416\u044b \u4e2d\u6587 \u00e9";  // Cyrillic, CJK, Latin
    struct Case {
        const char* name;
        std::function<void()> make;          // the user's action
        std::function<void(HDC)> expected;   // the same drawing by the platform; none: not compared
        LONG maxWidth;                       // the kept rectangle's width at most
    } cases[] = {
        {"a pen stroke out of the left edge, down and back in",
         [&] {
             Command(hwnd, IDM_DRAW_PEN);
             Stroke(hwnd, {{20, 10}, {-30, 10}, {-30, 60}, {20, 60}});
         },
         [&](HDC dc) {
             Segment(dc, {20, 10}, {20, 10}, red, 3, R2_COPYPEN);
             Segment(dc, {20, 10}, {-30, 10}, red, 3, R2_COPYPEN);
             Segment(dc, {-30, 10}, {-30, 60}, red, 3, R2_COPYPEN);
             Segment(dc, {-30, 60}, {20, 60}, red, 3, R2_COPYPEN);
         },
         30},
        {"a thick highlighter out of the right and bottom edges",
         [&] {
             Command(hwnd, IDM_DRAW_THICK);
             Command(hwnd, IDM_DRAW_HIGHLIGHTER);
             Stroke(hwnd, {{90, 30}, {160, 30}, {160, 120}, {100, 70}});
         },
         [&](HDC dc) {
             Segment(dc, {90, 30}, {90, 30}, yellow, 30, R2_MASKPEN);
             Segment(dc, {90, 30}, {160, 30}, yellow, 30, R2_MASKPEN);
             Segment(dc, {160, 30}, {160, 120}, yellow, 30, R2_MASKPEN);
             Segment(dc, {160, 120}, {100, 70}, yellow, 30, R2_MASKPEN);
         },
         kW - 60},
        {"a pen stroke that stays beside the picture changes nothing and leaves no step",
         [&] {
             Command(hwnd, IDM_DRAW_MEDIUM);
             Command(hwnd, IDM_DRAW_RED);
             Command(hwnd, IDM_DRAW_PEN);
             Stroke(hwnd, {{kW + 10, 5}, {kW + 40, 70}, {kW + 10, 70}});
         },
         nullptr, 0},
        {"a text in Cyrillic and CJK, a character beyond the first plane typed and taken back",
         [&] {
             Command(hwnd, IDM_DRAW_TEXT);
             SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 40));
             SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(4, 40));
             for (wchar_t c : typed + L"\U0001D400") SendMessageW(hwnd, WM_CHAR, c, 0);
             SendMessageW(hwnd, WM_CHAR, '\b', 0);  // both halves of the last character go
             SendMessageW(hwnd, WM_CHAR, '\r', 0);
             PumpMessages();
         },
         [&](HDC dc) { Text(dc, {4, 40}, typed, red); }, kW},
        {"a step marker at the corner",
         [&] {
             Command(hwnd, IDM_DRAW_STEP);
             SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kW - 2, 2));
             SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(kW - 2, 2));
             PumpMessages();
         },
         nullptr, 40},
        {"a thick arrow",
         [&] {
             Command(hwnd, IDM_DRAW_THICK);
             Command(hwnd, IDM_DRAW_ARROW);
             Drag(hwnd, {10, 70}, {50, 8});
         },
         nullptr, 80},
        {"pixelate in blocks of 32 at the bottom right corner",
         [&] {
             Command(hwnd, IDM_DRAW_BLOCK_32);
             Command(hwnd, IDM_DRAW_PIXELATE);
             Drag(hwnd, {110, 70}, {118, 75});
         },
         nullptr, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SlotPicture before = PictureOf(slot);
        const size_t steps = slot.m_history.UndoCount();
        ViewCopy want(slot);
        if (c.expected) c.expected(want.dc);
        c.make();
        const SlotPicture after = PictureOf(slot);
        if (c.expected) EXPECT_TRUE(want.Bytes() == after.view) << "the picture is what the platform draws";
        if (c.maxWidth == 0) {
            EXPECT_TRUE(Same(before, after));
            EXPECT_EQ(steps, slot.m_history.UndoCount());
            continue;
        }
        ASSERT_FALSE(Same(before, after)) << "the drawing changed the picture";
        ASSERT_EQ(steps + 1, slot.m_history.UndoCount());
        const EditStep* step = slot.m_history.NextUndo();
        EXPECT_FALSE(step->whole);
        EXPECT_LE(step->area.right - step->area.left, c.maxWidth) << "only the drawing's rectangle is kept";
        EXPECT_GE(step->area.left, 0);
        EXPECT_LE(step->area.right, kW);
        Command(hwnd, IDM_EDIT_UNDO);
        EXPECT_TRUE(Same(before, PictureOf(slot))) << "undo";
        Command(hwnd, IDM_EDIT_REDO);
        EXPECT_TRUE(Same(after, PictureOf(slot))) << "redo";
    }
    {
        SCOPED_TRACE("the pen's column 0 between its turns, and the text not question marks");
        for (int y = 15; y <= 55; ++y)
            ASSERT_NE(red, GetPixel(slot.m_hdcView, 0, y)) << "column 0 at " << y << ": the stroke ran outside";
        ViewCopy marks(slot);
        Text(marks.dc, {4, 40}, L"?? ?? ?", red);
        ViewCopy letters(slot);
        Text(letters.dc, {4, 40}, typed, red);
        EXPECT_FALSE(marks.Bytes() == letters.Bytes()) << "the font draws the letters, not question marks";
    }
    EXPECT_TRUE(GetMenuState(GetMenu(hwnd), IDM_DRAW_BLOCK_32, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(GetMenu(hwnd), IDM_DRAW_BLOCK_8, MF_BYCOMMAND) & MF_CHECKED);
    DestroyWindow(hwnd);
    PumpMessages();
}

// A picture of 3840 x 2160 (a 4K monitor) at 8 bits, where each step keeps both images: sixty
// rectangles of 400 x 300 pixels all stay within the bound, and undo takes them back one by
// one to the picture before them, redo forward to the last.
class EditUndoLarge : public EditUndo {
protected:
    static constexpr int kLargeW = 3840, kLargeH = 2160;
    static COLORREF LargeColour(int x, int y) { return RGB((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x / 16 + y / 16) & 0xFF); }
    void SetUp() override {
        EditUndo::SetUp();
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        s_openPath = std::string(temp) + "tessary_large_" + std::to_string(GetCurrentProcessId()) + ".bmp";
        tessary_e2e::WriteBytes(s_openPath, tessary_e2e::Bmp24(kLargeW, kLargeH, LargeColour));
        m_host.openAnswer = AnswerOpen;
    }
    void TearDown() override {
        DeleteFileA(s_openPath.c_str());
        EditUndo::TearDown();
    }
};

TEST_F(EditUndoLarge, SixtyDrawingsOnA4KPictureAtEightBitsAreAllKeptAndUndone) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    EditSlot& slot = m_slots[0];
    Command(hwnd, IDM_EDIT_OPEN);
    ASSERT_EQ(kLargeW, slot.m_cx) << "the picture of a 4K monitor is open";
    ASSERT_EQ(kLargeH, slot.m_cy);
    Command(hwnd, IDM_EDIT_DEPTH_8);
    Command(hwnd, IDM_DRAW_RECTANGLE);
    const SlotPicture start = PictureOf(slot);
    const int kDrawings = 60, kHalf = 30;
    SlotPicture half;
    for (int i = 0; i < kDrawings; ++i) {
        const int x = 10 + (i * 433) % (kLargeW - 420), y = 10 + (i * 257) % (kLargeH - 320);
        Drag(hwnd, POINT{x, y}, POINT{x + 396, y + 296});
        if (i + 1 == kHalf) half = PictureOf(slot);
    }
    const SlotPicture end = PictureOf(slot);
    ASSERT_FALSE(Same(start, end));
    // The open and the depth before them stay too where the display keeps a byte a pixel.
    EXPECT_GE(slot.m_history.UndoCount(), static_cast<size_t>(kDrawings)) << "every drawing is kept";
    EXPECT_LE(slot.m_history.Bytes(), kEditHistoryBytes);
    for (int i = 0; i < kDrawings - kHalf; ++i) Command(hwnd, IDM_EDIT_UNDO);
    EXPECT_TRUE(Same(half, PictureOf(slot))) << "halfway back";
    for (int i = 0; i < kHalf; ++i) Command(hwnd, IDM_EDIT_UNDO);
    EXPECT_TRUE(Same(start, PictureOf(slot))) << "all the way back";
    for (int i = 0; i < kDrawings; ++i) Command(hwnd, IDM_EDIT_REDO);
    EXPECT_TRUE(Same(end, PictureOf(slot))) << "forward again";
    DestroyWindow(hwnd);
    PumpMessages();
}

// A long mix of drawings and changes of the whole picture (crops, a stretch, depths, an open)
// undone and redone over and over: every step back or forward gives exactly the picture, the
// state and the step markers' count of then. A drawing's step keeps only its rectangle, so
// any step put back at the wrong place, in a picture of another size, or over the pixels of
// another step shows here.
TEST_F(EditUndo, ALongMixOfDrawingsAndWholeChangesGoesBackAndForthToEveryPictureExactly) {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    s_openPath = std::string(temp) + "tessary_undo_mix_" + std::to_string(GetCurrentProcessId()) + ".bmp";
    tessary_e2e::WriteBytes(s_openPath, tessary_e2e::Bmp24(kOpenW, kOpenH, OpenedPictureAt));
    m_host.openAnswer = AnswerOpen;
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    g_iCurEdit = 0;
    EditSlot& slot = m_slots[0];
    auto click = [&](int x, int y) {
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PumpMessages();
    };
    auto stroke = [&](std::initializer_list<POINT> points) {
        const POINT* p = points.begin();
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p->x, p->y));
        for (++p; p + 1 < points.end(); ++p) SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p->x, p->y));
        SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(p->x, p->y));
        PumpMessages();
    };
    auto tool = [&](WORD id) { Command(hwnd, id); };
    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"a rectangle", [&] { tool(IDM_DRAW_RECTANGLE); Drag(hwnd, {20, 10}, {70, 50}); }},
        {"a pen stroke out of the left edge and back",
         [&] { tool(IDM_DRAW_PEN); stroke({{15, 8}, {-40, 8}, {-40, 40}, {30, 45}}); }},
        {"a crop", [&] { Crop(hwnd, POINT{7, 4}, POINT{100, 66}); }},
        {"pixelate in blocks of 16 at the cropped picture's corner",
         [&] { tool(IDM_DRAW_BLOCK_16); tool(IDM_DRAW_PIXELATE); Drag(hwnd, {60, 40}, {slot.m_cx + 30, slot.m_cy + 30}); }},
        {"an ellipse", [&] { tool(IDM_DRAW_ELLIPSE); Drag(hwnd, {5, 5}, {50, 30}); }},
        {"4 bits", [&] { tool(IDM_EDIT_DEPTH_4); }},
        {"a thick highlighter across the right edge at 4 bits",
         [&] { tool(IDM_DRAW_THICK); tool(IDM_DRAW_HIGHLIGHTER); stroke({{10, 50}, {slot.m_cx + 60, 20}, {slot.m_cx - 20, 5}}); }},
        {"a stretch", [&] { Resize(hwnd, "430", "300"); }},
        {"a long pen stroke that leaves the picture and comes back across it, after one given up",
         [&] {
             tool(IDM_DRAW_PEN);
             for (bool escape : {true, false}) {
                 SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
                 for (int i = 1; i <= 60; ++i)  // a spiral out past every edge
                     SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON,
                                  MAKELPARAM(200 + (i % 4 < 2 ? 1 : -1) * i * 5, 150 + (i % 4 == 1 || i % 4 == 2 ? 1 : -1) * i * 3));
                 if (escape) SendMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);  // the picture stays as it was
                 SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
                 PumpMessages();
             }
         }},
        {"a text with a character beyond the first plane taken back",
         [&] {
             tool(IDM_DRAW_RED);
             tool(IDM_DRAW_TEXT);
             click(8, 60);
             for (wchar_t c : std::wstring(L"\u0416\u044b\U0001D400 \u4e2d\U0001F600")) SendMessageW(hwnd, WM_CHAR, c, 0);
             SendMessageW(hwnd, WM_CHAR, '\b', 0);
             SendMessageW(hwnd, WM_CHAR, '\r', 0);
             PumpMessages();
         }},
        {"step marker 1", [&] { tool(IDM_DRAW_STEP); click(slot.m_cx - 3, 3); }},
        {"mirror", [&] { tool(IDM_EDIT_MIRROR); }},
        {"8 bits", [&] { tool(IDM_EDIT_DEPTH_8); }},
        {"pixelate in blocks of 8 at the top left",
         [&] { tool(IDM_DRAW_BLOCK_8); tool(IDM_DRAW_PIXELATE); Drag(hwnd, {-20, -20}, {20, 13}); }},
        {"rotate", [&] { tool(IDM_EDIT_ROTATE); }},
        {"step marker 2", [&] { tool(IDM_DRAW_STEP); click(30, 30); }},
        {"open", [&] { tool(IDM_EDIT_OPEN); }},
        {"step marker 1 of the opened picture", [&] { tool(IDM_DRAW_STEP); click(10, 10); }},
        {"an arrow", [&] { tool(IDM_DRAW_ARROW); Drag(hwnd, {40, 28}, {3, 3}); }},
        {"24 bits", [&] { tool(IDM_EDIT_DEPTH_24); }},
        {"a pen stroke through the picture out of both sides",
         [&] { tool(IDM_DRAW_PEN); stroke({{-50, 15}, {slot.m_cx + 50, 20}, {slot.m_cx + 50, 25}, {-50, 28}}); }},
        {"pixelate in blocks of 32 over the whole picture",
         [&] { tool(IDM_DRAW_BLOCK_32); tool(IDM_DRAW_PIXELATE); Drag(hwnd, {0, 0}, {slot.m_cx, slot.m_cy}); }},
    };
    std::vector<SlotPicture> pictures = {PictureOf(slot)};
    std::vector<int> markers = {slot.m_nStepMarkers};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        pictures.push_back(PictureOf(slot));
        markers.push_back(slot.m_nStepMarkers);
        ASSERT_FALSE(Same(pictures[pictures.size() - 2], pictures.back())) << "the change changed the picture";
        ASSERT_EQ(pictures.size() - 1, slot.m_history.UndoCount()) << "each change is one step";
    }
    ASSERT_EQ(2, markers[16]) << "the markers before the open";
    ASSERT_EQ(1, markers[18]) << "the open's picture counts from 1";
    const int n = static_cast<int>(std::size(changes));
    // A walk: all the way back, all the way forward, then back and forth by runs of varying
    // length, each position compared with the picture of then.
    std::vector<int> walk;
    for (int i = n - 1; i >= 0; --i) walk.push_back(i);
    for (int i = 1; i <= n; ++i) walk.push_back(i);
    unsigned seed = 27;
    int at = n;
    for (int k = 0; k < 40; ++k) {
        seed = seed * 1103515245u + 12345u;
        const int run = 1 + static_cast<int>((seed >> 16) % 7);
        const bool back = (k % 2 == 0);
        for (int r = 0; r < run; ++r) {
            if (back ? at == 0 : at == n) break;
            at += back ? -1 : 1;
            walk.push_back(at);
        }
    }
    int position = n;
    for (int next : walk) {
        const bool back = next < position;
        Command(hwnd, back ? IDM_EDIT_UNDO : IDM_EDIT_REDO);
        position = next;
        SCOPED_TRACE(std::string(back ? "undo to before " : "redo of ") + changes[back ? position : position - 1].name);
        ASSERT_TRUE(Same(pictures[position], PictureOf(slot)));
        ASSERT_EQ(markers[position], slot.m_nStepMarkers);
        ASSERT_EQ(static_cast<size_t>(position), slot.m_history.UndoCount());
    }
    DestroyWindow(hwnd);
    PumpMessages();
    DeleteFileA(s_openPath.c_str());
}

// Texts whose glyphs reach beyond the text's extent (Thai's marks, which the platform's
// shaping draws past the measured width), pile marks above and below a letter, begin with a
// mark or are very wide: undo gives back the picture before each exactly, not with pieces of
// the glyphs left where the kept rectangle ended.
TEST_F(EditUndo, TextsOfAnyScriptAreUndoneWithoutLeavingPiecesOfTheirGlyphs) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    g_iCurEdit = 0;
    EditSlot& slot = m_slots[0];
    Resize(hwnd, "600", "400");  // room beyond the kept rectangle on every side
    ASSERT_EQ(600, slot.m_cx);
    Command(hwnd, IDM_DRAW_TEXT);
    std::wstring above = L"a", below = L"g";
    for (int i = 0; i < 40; ++i) {
        above += i % 2 ? L'\u0301' : L'\u0308';
        below += L'\u0323';
    }
    const struct {
        const char* name;
        std::wstring text;
    } texts[] = {
        {"Thai with tone marks", L"\u0E1B\u0E35\u0E49\u0E4A\u0E4B"},
        {"marks piled above", above},
        {"marks piled below", below},
        {"marks before any letter", L"\u0301\u0301\u0301x"},
        {"a very wide ligature", std::wstring(8, L'\uFDFD')},
        {"capitals with rings and accents, descenders", L"\u00C5\u00C9\u00CE\u01FA gjpqy"},
        {"Tibetan stacks", L"\u0F40\u0FB5\u0FB2\u0F80\u0F71"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        const SlotPicture before = PictureOf(slot);
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 180));
        SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 180));
        for (wchar_t c : t.text) SendMessageW(hwnd, WM_CHAR, c, 0);
        SendMessageW(hwnd, WM_CHAR, '\r', 0);
        PumpMessages();
        const SlotPicture after = PictureOf(slot);
        ASSERT_FALSE(Same(before, after)) << "the text was drawn";
        const EditStep* step = slot.m_history.NextUndo();
        EXPECT_FALSE(step->whole);
        EXPECT_LE(step->area.bottom - step->area.top, 150) << "the text's rows are kept, not the picture";
        Command(hwnd, IDM_EDIT_UNDO);
        EXPECT_TRUE(Same(before, PictureOf(slot))) << "undo";
        Command(hwnd, IDM_EDIT_REDO);
        EXPECT_TRUE(Same(after, PictureOf(slot))) << "redo";
        Command(hwnd, IDM_EDIT_UNDO);
    }
    DestroyWindow(hwnd);
    PumpMessages();
}

// Undo chosen while a text is being typed: the text is placed first and is what the undo
// takes back (the drawing before it stays), and Redo brings it back; Ctrl+Z while typing
// belongs to the text and changes nothing.
TEST_F(EditUndo, UndoChosenWhileTypingTakesBackTheTextAndRedoBringsItBack) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    g_iCurEdit = 0;
    EditSlot& slot = m_slots[0];
    Command(hwnd, IDM_DRAW_RECTANGLE);
    Drag(hwnd, {10, 10}, {60, 50});
    const SlotPicture drawn = PictureOf(slot);
    Command(hwnd, IDM_DRAW_TEXT);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 30));
    for (wchar_t c : std::wstring(L"\u0416\U0001F600z")) SendMessageW(hwnd, WM_CHAR, c, 0);
    PumpMessages();
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE ctrlDown[256];
    std::copy(std::begin(keys), std::end(keys), std::begin(ctrlDown));
    ctrlDown[VK_CONTROL] = 0x80;
    SetKeyboardState(ctrlDown);
    SendMessageW(hwnd, WM_KEYDOWN, 'Z', 0);
    SendMessageW(hwnd, WM_CHAR, 0x1A, 0);  // what the keyboard makes of Ctrl+Z
    SetKeyboardState(keys);
    PumpMessages();
    EXPECT_TRUE(Same(drawn, PictureOf(slot))) << "Ctrl+Z while typing: the rectangle stays, the text is not yet placed";
    ASSERT_EQ(1u, slot.m_history.UndoCount());
    Command(hwnd, IDM_EDIT_UNDO);
    EXPECT_TRUE(Same(drawn, PictureOf(slot))) << "the undo took back the text, not the rectangle";
    EXPECT_EQ(1u, slot.m_history.UndoCount());
    ASSERT_TRUE(slot.m_history.CanRedo());
    Command(hwnd, IDM_EDIT_REDO);
    ViewCopy want(slot);
    Command(hwnd, IDM_EDIT_UNDO);
    ViewCopy none(slot);
    EXPECT_FALSE(want.Bytes() == none.Bytes()) << "redo brought the text back";
    Text(none.dc, {20, 30}, L"\u0416\U0001F600z", RGB(255, 0, 0));
    EXPECT_TRUE(want.Bytes() == none.Bytes()) << "the text as typed, its characters beyond the first plane whole";
    DestroyWindow(hwnd);
    PumpMessages();
}

// ---- The real main window ----

HWND s_main = nullptr;
BOOL WINAPI QuietTray(DWORD message, PNOTIFYICONDATAA data) {
    if (message == NIM_ADD) s_main = data->hWnd;
    return TRUE;
}

std::string s_savePath;
SaveDialogAnswer AnswerSave() {
    SaveDialogAnswer answer;
    answer.result = IDOK;
    answer.fileName = s_savePath.substr(s_savePath.find_last_of('\\') + 1);
    answer.pathName = s_savePath;
    answer.filterIndex = SAVE_BMP;
    return answer;
}

// Steps run by a timer of this thread, inside whichever loop runs (the dialog's or an edit
// window's): capture the screen, open an edit window, choose 4 bits there and save.
int s_step = 0;
UINT s_markAfterSave = 0, s_othersAfterSave = 0, s_markAfterWrite = 0;
void CALLBACK Drive(HWND, UINT, UINT_PTR id, DWORD) {
    HMENU menu = GetMenu(s_main);
    auto marks = [&](UINT* mark, UINT* others) {
        *mark = GetMenuState(menu, IDM_DEPTH_4, MF_BYCOMMAND) & MF_CHECKED;
        if (others)
            for (UINT other : {IDM_DEPTH_8, IDM_DEPTH_16, IDM_DEPTH_24})
                *others |= GetMenuState(menu, other, MF_BYCOMMAND) & MF_CHECKED;
    };
    switch (s_step) {
    case 0:
        if (!s_main) return;
        PostMessageA(s_main, WM_COMMAND, IDC_CAPTURE_SCREEN, 0);
        s_step = 1;
        return;
    case 1:
        if (!g_bHaveImage || !IsWindowVisible(s_main)) return;
        PostMessageA(s_main, WM_COMMAND, IDC_EDIT, 0);
        s_step = 2;
        return;
    case 2: {
        HWND edit = g_nEditWindows ? g_hwndEdit[g_iCurEdit] : nullptr;
        if (!edit || !IsWindow(edit)) return;
        SendMessageA(edit, WM_COMMAND, IDM_EDIT_DEPTH_4, 0);
        SendMessageA(edit, WM_COMMAND, IDM_EDIT_SAVE, 0);
        marks(&s_markAfterSave, &s_othersAfterSave);  // before the main window has saved
        s_step = 3;
        return;
    }
    case 3:
        if (GetFileAttributesA((s_savePath + ".bmp").c_str()) == INVALID_FILE_ATTRIBUTES) return;
        marks(&s_markAfterWrite, nullptr);
        KillTimer(nullptr, id);
        s_step = 4;
        PostMessageA(s_main, WM_COMMAND, IDCANCEL, 0);
        return;
    default:
        return;
    }
}

// Steps of a second edit window opened while the first one's activation notice comes late:
// the notice, which makes the first window's slot current, is handed to it just as the second
// window has been made.
HWND s_firstEdit = nullptr, s_secondEdit = nullptr, s_recordedFirst = nullptr, s_recordedSecond = nullptr;
HHOOK s_lateNotice = nullptr;
LRESULT CALLBACK LateNotice(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    wchar_t className[16] = L"";
    if (code == HC_ACTION && message->message == WM_CREATE && s_firstEdit && message->hwnd != s_firstEdit &&
        GetClassNameW(message->hwnd, className, 16) && std::wstring(className) == L"Edit" && EditSlotIndex(message->hwnd) == 1)
        SendMessageW(s_firstEdit, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(message->hwnd));
    return CallNextHookEx(s_lateNotice, code, wParam, lParam);
}
void CALLBACK DriveSecondEdit(HWND, UINT, UINT_PTR id, DWORD) {
    switch (s_step) {
    case 0:
        if (!s_main) return;
        PostMessageA(s_main, WM_COMMAND, IDC_CAPTURE_SCREEN, 0);
        s_step = 1;
        return;
    case 1:
        if (!g_bHaveImage || !IsWindowVisible(s_main)) return;
        PostMessageA(s_main, WM_COMMAND, IDC_EDIT, 0);
        s_step = 2;
        return;
    case 2:
        if (g_nEditWindows != 1 || !g_hwndEdit[0] || !IsWindow(g_hwndEdit[0])) return;
        s_firstEdit = g_hwndEdit[0];
        s_lateNotice = SetWindowsHookExW(WH_CALLWNDPROCRET, LateNotice, nullptr, GetCurrentThreadId());
        PostMessageA(s_main, WM_COMMAND, IDC_EDIT, 0);
        s_step = 3;
        return;
    case 3:
        if (g_nEditWindows != 2) return;
        UnhookWindowsHookEx(s_lateNotice);
        s_lateNotice = nullptr;
        s_recordedFirst = g_hwndEdit[0];
        s_recordedSecond = g_hwndEdit[1];
        for (HWND hwnd : g_hwndEdit)
            if (hwnd && IsWindow(hwnd)) s_secondEdit = hwnd != s_firstEdit ? hwnd : s_secondEdit;
        KillTimer(nullptr, id);
        s_step = 4;
        PostMessageA(s_main, WM_COMMAND, IDCANCEL, 0);
        return;
    default:
        return;
    }
}

// The main window's Edit command records each window under the slot it took: with the old
// current slot in its place, the first window's entry named the second window, and once that
// closed the next window took the first one's slot as if it were free.
TEST(EditSaveOnTheMainWindow, AnEditWindowIsRecordedUnderItsOwnSlotWhenAnotherBecomesCurrentMeanwhile) {
    HMODULE resources = LoadLibraryExA((ProgramFolder() + "\\Tessary.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, resources);
    HINSTANCE previousInstance = AfxGetInstanceHandle();
    AfxSetInstanceHandle(resources);
    TrayNotifier previousTray = SetTrayNotifier(QuietTray);
    // The capture is not saved: the question at the end is answered Cancel.
    MessageSink previousSink = SetMessageSink([](const MessageRequest& request) {
        s_boxes.push_back(request.text);
        return IDCANCEL;
    });
    s_boxes.clear();
    s_step = 0;
    s_main = s_firstEdit = s_secondEdit = s_recordedFirst = s_recordedSecond = nullptr;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, DriveSecondEdit);
    {
        CMainDialog dialog;
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
    }
    KillTimer(nullptr, timer);
    if (s_lateNotice) UnhookWindowsHookEx(s_lateNotice);
    s_lateNotice = nullptr;
    SetMessageSink(previousSink);
    SetTrayNotifier(previousTray);
    AfxSetInstanceHandle(previousInstance);
    FreeLibrary(resources);
    PumpMessages();

    ASSERT_EQ(4, s_step) << "every step ran";
    ASSERT_NE(nullptr, s_secondEdit);
    EXPECT_EQ(s_firstEdit, s_recordedFirst) << "slot 0 still names the first window";
    EXPECT_EQ(s_secondEdit, s_recordedSecond) << "slot 1 names the second";
    EXPECT_EQ(0, g_nEditWindows) << "the edit windows went with the main window";
    EXPECT_EQ(std::vector<std::string>{"Save Capture Before Exiting?"}, s_boxes);
}

TEST(EditSaveOnTheMainWindow, SaveAtFourBitsChecksFourBitInTheMainMenuAndWritesFourBits) {
    HMODULE resources = LoadLibraryExA((ProgramFolder() + "\\Tessary.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, resources);
    HINSTANCE previousInstance = AfxGetInstanceHandle();
    AfxSetInstanceHandle(resources);
    TrayNotifier previousTray = SetTrayNotifier(QuietTray);
    SaveDialogRunner previousSave = SetSaveDialogRunner(AnswerSave);
    MessageSink previousSink = SetMessageSink(RecordBox);
    s_boxes.clear();
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    s_savePath = std::string(temp) + "tessary_edit_save_" + std::to_string(GetCurrentProcessId());
    DeleteFileA((s_savePath + ".bmp").c_str());
    s_step = 0;
    s_main = nullptr;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Drive);
    {
        CMainDialog dialog;
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
    }
    KillTimer(nullptr, timer);
    SetMessageSink(previousSink);
    SetSaveDialogRunner(previousSave);
    SetTrayNotifier(previousTray);
    AfxSetInstanceHandle(previousInstance);
    FreeLibrary(resources);
    PumpMessages();

    ASSERT_EQ(4, s_step) << "every step ran";
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), s_markAfterSave) << "\"&4 Bit\" is checked by the Save command";
    EXPECT_EQ(0u, s_othersAfterSave) << "and the other three are not";
    EXPECT_EQ(static_cast<UINT>(MF_CHECKED), s_markAfterWrite) << "it stays once the file is written";
    const std::vector<unsigned char> file = tessary_e2e::ReadBytes(s_savePath + ".bmp");
    ASSERT_GT(file.size(), 54u);
    EXPECT_EQ(4, file[28] | file[29] << 8) << "a 4-bit file";
    EXPECT_EQ(0, g_nEditWindows) << "the edit window went with the main window";
    DeleteFileA((s_savePath + ".bmp").c_str());
}

// A hand-over whose memory cannot be made ends the program: the main window is destroyed, and
// nothing of the save may follow (no Save dialog for a program that is ending).
int s_saveDialogs = 0;
SaveDialogAnswer CountSaveDialog() {
    ++s_saveDialogs;
    SaveDialogAnswer answer;
    answer.result = IDCANCEL;
    return answer;
}

int s_failStep = 0;
void CALLBACK DriveFailedHandOver(HWND, UINT, UINT_PTR id, DWORD) {
    switch (s_failStep) {
    case 0:
        if (!s_main) return;
        PostMessageA(s_main, WM_COMMAND, IDC_CAPTURE_SCREEN, 0);
        s_failStep = 1;
        return;
    case 1:
        if (!g_bHaveImage || !IsWindowVisible(s_main)) return;
        PostMessageA(s_main, WM_COMMAND, IDC_EDIT, 0);
        s_failStep = 2;
        return;
    case 2: {
        HWND edit = g_nEditWindows ? g_hwndEdit[g_iCurEdit] : nullptr;
        if (!edit || !IsWindow(edit)) return;
        // A stretched picture whose bitmap no 32-bit process can make: 30000 x 30000.
        EditSlot& slot = g_pEditSlots[g_iCurEdit];
        slot.m_bResized = true;
        slot.m_bCropped = false;
        slot.m_cxNew = slot.m_cyNew = 30000;
        KillTimer(nullptr, id);
        s_failStep = 3;
        SendMessageA(edit, WM_COMMAND, IDM_EDIT_SAVE, 0);
        return;
    }
    default:
        return;
    }
}

TEST(EditSaveOnTheMainWindow, AHandOverThatCannotMakeItsBitmapEndsTheProgramWithoutASaveDialog) {
    HMODULE resources = LoadLibraryExA((ProgramFolder() + "\\Tessary.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, resources);
    HINSTANCE previousInstance = AfxGetInstanceHandle();
    AfxSetInstanceHandle(resources);
    TrayNotifier previousTray = SetTrayNotifier(QuietTray);
    SaveDialogRunner previousSave = SetSaveDialogRunner(CountSaveDialog);
    MessageSink previousSink = SetMessageSink(RecordBox);
    s_boxes.clear();
    s_saveDialogs = 0;
    s_failStep = 0;
    s_main = nullptr;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, DriveFailedHandOver);
    {
        CMainDialog dialog;
        dialog.DoModal();  // ends with the main window's destruction
    }
    KillTimer(nullptr, timer);
    PumpMessages();
    SetMessageSink(previousSink);
    SetSaveDialogRunner(previousSave);
    SetTrayNotifier(previousTray);
    AfxSetInstanceHandle(previousInstance);
    FreeLibrary(resources);
    g_bSplash = false;

    ASSERT_EQ(3, s_failStep) << "every step ran";
    EXPECT_EQ(0, s_saveDialogs) << "no Save dialog after the main window has gone";
    EXPECT_FALSE(IsWindow(s_main)) << "the program ends";
    EXPECT_FALSE(g_bSaveFromEdit);
}

// A monitor of another scale factor: the edit window goes where the system suggests, its frame
// is drawn at the new scale and its client keeps the picture's size in physical pixels (Wine
// models no per-monitor scale: the message is sent as the system sends it when a window moves
// onto such a monitor, and the frame at that scale is the one the system's own rule gives).
using EditWindowScale = EditWindowLeaks;

TEST_F(EditWindowScale, OnAnotherScaleTheWindowMovesAndTakesThePicturePlusTheFrameAtThatScale) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    const auto adjust = reinterpret_cast<AdjustForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "AdjustWindowRectExForDpi")));
    if (!adjust) GTEST_SKIP() << "a system without monitors of their own scale";
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    const EditSlot& slot = m_slots[EditSlotIndex(hwnd)];
    Resize(hwnd, "300", "200");  // wide enough for the menu bar's one line at every scale here
    ASSERT_EQ(300, slot.m_cx);
    RECT before;
    ASSERT_TRUE(GetWindowRect(hwnd, &before));
    const int w = before.right - before.left, h = before.bottom - before.top;
    for (UINT dpi : {144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        RECT frame = {0, 0, 0, 0};
        ASSERT_TRUE(adjust(&frame, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), TRUE,
                           static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)), dpi));
        const int cx = slot.m_cx + frame.right - frame.left, cy = slot.m_cy + frame.bottom - frame.top;
        if (dpi != 96) {
            ASSERT_TRUE(cx != w || cy != h) << "the frame differs at this scale";
        }
        // The system's suggestion scales the whole window, frame and picture alike.
        RECT suggested = {before.left + 37, before.top + 23, before.left + 37 + MulDiv(w, dpi, 96),
                          before.top + 23 + MulDiv(h, dpi, 96)};
        EXPECT_EQ(0, SendMessageA(hwnd, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested)));
        RECT after;
        ASSERT_TRUE(GetWindowRect(hwnd, &after));
        EXPECT_EQ(suggested.left, after.left);
        EXPECT_EQ(suggested.top, after.top);
        EXPECT_EQ(cx, after.right - after.left) << "the picture plus the frame at the new scale";
        EXPECT_EQ(cy, after.bottom - after.top);
        RECT client;
        ASSERT_TRUE(GetClientRect(hwnd, &client));
        EXPECT_GE(client.right, slot.m_cx) << "no column of the picture is cut";
        EXPECT_GE(client.bottom, slot.m_cy) << "nor a row";
    }
    DestroyWindow(hwnd);
    PumpMessages();
}

// A maximised window moved onto a monitor of another scale fills that monitor: it takes the
// rectangle the system suggests (the monitor's maximised place) and stays maximised, rather than
// shrink to its picture while still marked maximised.
TEST_F(EditWindowScale, AMaximisedWindowTakesTheSuggestedRectangle) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    const EditSlot& slot = m_slots[EditSlotIndex(hwnd)];
    Resize(hwnd, "300", "200");
    ASSERT_EQ(300, slot.m_cx);
    ShowWindow(hwnd, SW_MAXIMIZE);
    PumpMessages();
    ASSERT_TRUE(IsZoomed(hwnd));
    RECT before;
    ASSERT_TRUE(GetWindowRect(hwnd, &before));
    // The maximised place on a smaller monitor of a lower scale, still larger than the picture.
    RECT suggested = {before.left + 5, before.top + 3, before.left + 5 + MulDiv(before.right - before.left, 3, 4),
                      before.top + 3 + MulDiv(before.bottom - before.top, 3, 4)};
    ASSERT_GT(suggested.right - suggested.left, 400);
    EXPECT_EQ(0, SendMessageA(hwnd, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(72, 72), reinterpret_cast<LPARAM>(&suggested)));
    RECT after;
    ASSERT_TRUE(GetWindowRect(hwnd, &after));
    EXPECT_TRUE(EqualRect(&suggested, &after)) << after.left << "," << after.top << " " << after.right - after.left << " x "
                                               << after.bottom - after.top;
    EXPECT_TRUE(IsZoomed(hwnd)) << "still maximised";
    DestroyWindow(hwnd);
    PumpMessages();
}

// A picture narrower than the menu bar: the bar wraps to a second line, and the window grows by
// it rather than cut the picture's bottom rows.
TEST_F(EditWindowScale, ANarrowPictureKeepsItsRowsWhenTheMenuBarWraps) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    const EditSlot& slot = m_slots[EditSlotIndex(hwnd)];
    Resize(hwnd, "60", "40");
    ASSERT_EQ(60, slot.m_cx);
    RECT before;
    ASSERT_TRUE(GetWindowRect(hwnd, &before));
    RECT suggested = before;
    OffsetRect(&suggested, 11, 7);
    EXPECT_EQ(0, SendMessageA(hwnd, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested)));
    RECT client;
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_GE(client.right, slot.m_cx);
    EXPECT_GE(client.bottom, slot.m_cy) << "every row of the picture shows";
    DestroyWindow(hwnd);
    PumpMessages();
}

}  // namespace
