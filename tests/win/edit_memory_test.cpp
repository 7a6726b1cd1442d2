// An edit window, and the hand-over of its picture for a save, whose pictures the memory left
// cannot hold: the user is told, with the size, and nothing changes (no window without its
// pictures, no current image half replaced); the program goes on.
#include "base/Messages.h"
#include "capture/CaptureState.h"
#include "edit/EditState.h"
#include "edit/EditWindow.h"
#include "edit/HandOver.h"
#include "image/Globals.h"
#include "image/GlobalsWin.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WinWait.h"
#include "tests/win/address_space_hold.h"
#include "tests/win/image_fixture.h"
#include "tests/win/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using imagetest::ImageWorld;
using wintest::AddressSpaceHold;

std::vector<std::string> s_boxes;
int RecordBox(const MessageRequest& request) {
    s_boxes.push_back(request.text);
    return IDOK;
}

// Whether a WM_QUIT waits in this thread's queue (taken out: the fixture's pumps must not end).
bool QuitPosted() {
    MSG msg;
    return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

class MemoryHost final : public hosttest::TestHost {};

class EditMemory : public ImageWorld {
protected:
    // The current image is as large as a desk of two 3K monitors: what each of its pictures takes.
    static constexpr int kCx = 6000, kCy = 4000;

    void SetUp() override {
        ImageWorld::SetUp();
        m_resources = LoadLibraryExA((ProgramFolder() + "\\Tessary.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, m_resources) << "Tessary.exe beside the tests";
        g_cxScreen = GetSystemMetrics(SM_CXSCREEN);
        g_cyScreen = GetSystemMetrics(SM_CYSCREEN);
        g_rcCapture = RECT{0, 0, kCx, kCy};
        g_bHaveImage = true;
        m_hwndMain = CreateWindowA("STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        m_host.hwnd = m_hwndMain;
        SetEditHost(&m_host);
        g_pEditSlots = m_slots;
        m_previousSink = SetMessageSink(RecordBox);
        s_boxes.clear();
        RegisterEditClasses(reinterpret_cast<HINSTANCE>(m_resources));

        BITMAP probe = {};
        CBitmapOwner bitmap = CompatibleBitmap(g_hdcScreen, 16, 16);
        ASSERT_TRUE(GetObjectA(bitmap, sizeof probe, &probe));
        m_bitmapBytes = SIZE_T{DibRowBytes(kCx, probe.bmBitsPixel)} * kCy;
        BITMAPINFOHEADER block;
        DibInitHeader(&block, kCx, kCy, 24);
        m_blockBytes = DibTotalSize(&block);
    }

    void TearDown() override {
        for (HWND& hwnd : g_hwndEdit) {
            if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
            hwnd = nullptr;
        }
        PumpMessages();
        QuitPosted();  // one for each window closed here
        SetMessageSink(m_previousSink);
        SetEditHost(nullptr);
        g_pEditSlots = nullptr;
        for (EditSlot& slot : m_slots) {
            slot.ReleaseImages();
            slot.m_hdcView.Destroy();
            slot.m_hdcFull.Destroy();
        }
        g_nEditWindows = 0;
        DestroyWindow(m_hwndMain);
        g_bHaveImage = false;
        g_rcCapture = RECT{};
        if (m_resources) FreeLibrary(m_resources);
        ImageWorld::TearDown();
    }

    // What the Edit command does: a window, counted once it exists.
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

    // The live edit windows the program counts and keeps.
    int LiveWindows() const {
        int live = 0;
        for (HWND hwnd : g_hwndEdit) live += hwnd && IsWindow(hwnd) ? 1 : 0;
        return live;
    }

    SIZE_T m_bitmapBytes = 0, m_blockBytes = 0;
    HMODULE m_resources = nullptr;
    HWND m_hwndMain = nullptr;
    MemoryHost m_host;
    EditSlot m_slots[kEditWindows];
    MessageSink m_previousSink = nullptr;
};

// An edit window takes two pictures of the current image's size. With room for none or one of
// them no window opens, the user is told, and the windows already open, their slots and the
// count of windows stay; with room for both the window opens. Checked with no window open and
// with one open.
TEST_F(EditMemory, AnEditWindowWhosePicturesCannotBeMadeIsNotOpenedAndNothingChanges) {
    struct MemoryCase {
        const char* name;
        int holes;  // pictures the process can still have
        bool opens;
    };
    const MemoryCase cases[] = {
        {"room for neither picture", 0, false},
        {"room for the full-colour picture only", 1, false},
        {"room for both pictures", 2, true},
    };
    for (int alreadyOpen : {0, 1}) {
        for (const MemoryCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (alreadyOpen ? ", one window open" : ", no window open"));
            HWND first = nullptr;
            if (alreadyOpen) {
                first = Open();
                ASSERT_NE(nullptr, first) << "a window with all the memory there is";
            }
            const int currentBefore = g_iCurEdit;
            const HBITMAP firstView = m_slots[0].m_hdcView.Bitmap(), firstFull = m_slots[0].m_hdcFull.Bitmap();
            s_boxes.clear();
            HWND hwnd = nullptr;
            {
                AddressSpaceHold hold(m_bitmapBytes, m_bitmapBytes, c.holes);
                ASSERT_TRUE(hold.Enough()) << "this process never had room for the pictures";
                hwnd = CreateEditWindow(reinterpret_cast<HINSTANCE>(m_resources));
            }
            EXPECT_FALSE(QuitPosted()) << "no edit loop is ended for a window that never opened";
            if (c.opens) {
                ASSERT_NE(nullptr, hwnd);
                EXPECT_TRUE(s_boxes.empty());
                const EditSlot& slot = m_slots[alreadyOpen];
                BITMAP made = {};
                ASSERT_TRUE(GetObjectA(slot.m_hdcFull.Bitmap(), sizeof made, &made));
                EXPECT_EQ(kCx, made.bmWidth);
                ASSERT_TRUE(GetObjectA(slot.m_hdcView.Bitmap(), sizeof made, &made));
                EXPECT_EQ(kCy, made.bmHeight);
                g_hwndEdit[g_iCurEdit] = hwnd;  // counted as the Edit command counts it, to close
                ++g_nEditWindows;
                DestroyWindow(hwnd);
            } else {
                EXPECT_EQ(nullptr, hwnd) << "no window without its pictures";
                ASSERT_EQ(1u, s_boxes.size()) << "one message box";
                EXPECT_EQ("Not enough memory to edit 6000 x 4000 pixels.", s_boxes[0]);
                EXPECT_EQ(alreadyOpen, g_nEditWindows);
                EXPECT_EQ(alreadyOpen, LiveWindows());
                EXPECT_FALSE(g_abEditSlotUsed[alreadyOpen]) << "the slot stays free";
                EXPECT_EQ(nullptr, g_hwndEdit[alreadyOpen]);
                EXPECT_EQ(currentBefore, g_iCurEdit) << "the current slot stays";
                if (alreadyOpen) {
                    EXPECT_TRUE(g_abEditSlotUsed[0]);
                    EXPECT_EQ(firstView, m_slots[0].m_hdcView.Bitmap()) << "the open window keeps its pictures";
                    EXPECT_EQ(firstFull, m_slots[0].m_hdcFull.Bitmap());
                }
            }
            if (first) DestroyWindow(first);
            PumpMessages();
            QuitPosted();
            for (HWND& h : g_hwndEdit) h = nullptr;
            g_nEditWindows = 0;
        }
    }
    EXPECT_EQ(0, m_host.fatal) << "the program goes on";
}

// Windows, unlike Wine, sends WM_DESTROY to a window whose WM_CREATE refused it. That must not
// count as an edit window closing: the count of windows would go below the windows open, and
// the quit it posts would end the edit loop of a window still open. A hook gives it here as
// Windows does, right after the refusal (the only edit window made while it is on).
int s_refusalsDestroyed = 0;
LRESULT CALLBACK DestroyRefused(int code, WPARAM wParam, LPARAM lParam) {
    const auto* ret = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    char name[16] = {};
    // Wine reports no result here: the test makes only the window that is refused.
    if (code == HC_ACTION && ret->message == WM_CREATE && GetClassNameA(ret->hwnd, name, sizeof name) &&
        std::string(name) == "Edit") {
        ++s_refusalsDestroyed;
        EditWndProc(ret->hwnd, WM_DESTROY, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(EditMemory, TheDestroyOfARefusedWindowClosesNoEditWindow) {
    HWND open = Open();
    ASSERT_NE(nullptr, open);
    s_refusalsDestroyed = 0;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, DestroyRefused, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    HWND refused = nullptr;
    {
        AddressSpaceHold hold(m_bitmapBytes, m_bitmapBytes, 0);
        ASSERT_TRUE(hold.Enough());
        refused = CreateEditWindow(reinterpret_cast<HINSTANCE>(m_resources));
    }
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(nullptr, refused);
    ASSERT_EQ(1, s_refusalsDestroyed) << "the hook saw the refusal";
    EXPECT_EQ(1, g_nEditWindows);
    EXPECT_TRUE(g_abEditSlotUsed[0]);
    EXPECT_EQ(1, LiveWindows());
    EXPECT_FALSE(QuitPosted()) << "the open window's edit loop goes on";
}

// A save from an edit window hands its picture over as the current image: the capture bitmap,
// the packed image at the save's depth and at 24 bits, both image DCs' pictures and a copy to
// read it through, six pieces. With room for fewer, the user is told, the save does not
// happen and the current image stays whole; with room for all of them it is handed over.
TEST_F(EditMemory, AHandOverWhosePicturesCannotBeMadeIsToldAndTheCurrentImageStays) {
    HWND hwnd = Open();
    ASSERT_NE(nullptr, hwnd);
    const int slot = g_iCurEdit;
    // The window's picture at the size of the current image, as an Open in the window leaves
    // it (the window took the part of it that this test's desk shows).
    m_slots[slot].m_cx = kCx;
    m_slots[slot].m_cy = kCy;
    // The holes the six pieces take: one each, unless pieces of a kind fit several to a hole (on
    // a palette display a bitmap is a third of a 24-bit block).
    const SIZE_T largest = std::max(m_bitmapBytes, m_blockBytes), smallest = std::min(m_bitmapBytes, m_blockBytes);
    const auto holesFor = [&largest](SIZE_T piece, int count) {
        const int perHole = std::max(1, static_cast<int>(AddressSpaceHold::HoleBytes(largest) / piece));
        return (count + perHole - 1) / perHole;
    };
    const int needed = holesFor(m_blockBytes, 2) + holesFor(m_bitmapBytes, 4);
    for (int holes = 0; holes <= needed; ++holes) {
        SCOPED_TRACE("room for " + std::to_string(holes) + " pieces");
        s_boxes.clear();
        m_host.fatal = m_host.handOvers = 0;
        g_iColorDepth = 24;
        g_iCurEdit = slot;
        g_bResizedImage = false;
        const HGLOBAL previousDib = g_hDib;
        const HBITMAP previousCapture = g_hdcCapture.Bitmap(), previousImage = g_hdcImage.Bitmap(),
                      previousImage2 = g_hdcImage2.Bitmap();
        ASSERT_NE(nullptr, g_lpDib);
        const LONG previousWidth = g_lpDib->bmiHeader.biWidth;
        BOOL handed = FALSE;
        {
            AddressSpaceHold hold(largest, smallest, holes);
            ASSERT_TRUE(hold.Enough()) << "this process never had room for the pictures";
            handed = HandOverEditImage(m_slots[slot].m_rcSel, m_slots[slot].m_hdcView, slot);
        }
        EXPECT_EQ(0, m_host.fatal) << "the program goes on";
        if (holes == needed) {
            EXPECT_TRUE(handed);
            EXPECT_TRUE(s_boxes.empty());
            EXPECT_EQ(1, m_host.handOvers);
            ASSERT_NE(nullptr, g_lpDib);
            EXPECT_EQ(kCx, g_lpDib->bmiHeader.biWidth);
            for (CBitmapSlot* dc : {&g_hdcCapture, &g_hdcImage, &g_hdcImage2}) {
                BITMAP made = {};
                ASSERT_TRUE(GetObjectA(dc->Bitmap(), sizeof made, &made)) << "a DC without its picture";
                EXPECT_EQ(kCx, made.bmWidth);
                EXPECT_EQ(kCy, made.bmHeight);
            }
            continue;
        }
        EXPECT_FALSE(handed);
        ASSERT_EQ(1u, s_boxes.size()) << "one message box";
        EXPECT_EQ("Not enough memory to save 6000 x 4000 pixels.", s_boxes[0]);
        EXPECT_EQ(0, m_host.handOvers);
        EXPECT_EQ(previousDib, g_hDib) << "the current image stays";
        ASSERT_NE(nullptr, g_lpDib);
        EXPECT_EQ(previousWidth, g_lpDib->bmiHeader.biWidth);
        EXPECT_EQ(previousCapture, g_hdcCapture.Bitmap());
        EXPECT_EQ(previousImage, g_hdcImage.Bitmap());
        EXPECT_EQ(previousImage2, g_hdcImage2.Bitmap());
    }
}

}  // namespace
