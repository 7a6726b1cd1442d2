// A capture whose memory cannot be had (more pixels than the memory left): the user is told,
// with the size, and the picture and the main window stay as they were; the program goes on.
// That holds for every picture a capture makes (the capture bitmap, its block, both image DCs
// and what a change of depth needs), not only the first.
#include "base/Messages.h"
#include "capture/CaptureDriver.h"
#include "capture/CaptureState.h"
#include "image/GlobalsWin.h"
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

std::vector<MessageRequest> s_boxes;
int RecordBox(const MessageRequest& request) {
    s_boxes.push_back(request);
    return IDOK;
}

class MemoryHost final : public hosttest::TestHost {
public:
    void RestoreEditWindows() override { ++editRestored; }

    int editRestored = 0;
};

// Every pixel of a DC's picture, as the display shows them (on a palette display the colours
// are the palette's nearest).
std::vector<COLORREF> Pixels(HDC dc, int w, int h) {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(GetPixel(dc, x, y));
    return pixels;
}

class CaptureMemory : public ImageWorld {
protected:
    void SetUp() override {
        ImageWorld::SetUp();
        s_boxes.clear();
        m_previousSink = SetMessageSink(RecordBox);
        m_hwnd = CreateWindowA("STATIC", "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_hwnd);
        m_host.hwnd = m_hwnd;
        m_driver.Attach(&m_host);
    }
    void TearDown() override {
        m_driver.Detach();
        DestroyWindow(m_hwnd);
        SetMessageSink(m_previousSink);
        g_rcCapture = RECT{};
        ImageWorld::TearDown();
    }

    HWND m_hwnd = nullptr;
    MessageSink m_previousSink = nullptr;
    MemoryHost m_host;
    CCaptureDriver m_driver;
};

TEST_F(CaptureMemory, TooLargeACaptureIsToldAndThePictureStays) {
    const HGLOBAL previousDib = g_hDib;
    const HBITMAP previousCapture = g_hdcCapture.Bitmap();
    const std::vector<COLORREF> preview = Pixels(g_hdcImage, kW, kH), captured = Pixels(g_hdcCapture, kW, kH);
    g_rcCapture = RECT{0, 0, 50, 40};
    g_bFromCaptureCommand = false;
    // The size of the capture comes from an edit window's Resize: any size can be asked for.
    CaptureRequest request;
    request.bSlotResized = true;
    request.bImageResized = true;
    request.cxResized = 40000;  // 3.2 GB at 32 bits: more than a 32-bit program can have
    request.cyResized = 20000;

    EXPECT_FALSE(m_driver.TakeCapture(request));

    ASSERT_EQ(1u, s_boxes.size()) << "one message box";
    EXPECT_EQ("Not enough memory to capture 40000 x 20000 pixels.", s_boxes[0].text);
    EXPECT_EQ(std::string(g_szAppName), s_boxes[0].caption);
    EXPECT_EQ("Tessary", s_boxes[0].caption);
    EXPECT_EQ(0, m_host.fatal) << "the program goes on";
    EXPECT_EQ(0, m_host.images) << "no new image";
    EXPECT_EQ(SW_RESTORE, m_host.lastShow) << "the main window comes back";
    EXPECT_EQ(1, m_host.editRestored) << "and so do the edit windows";
    // The previous picture is untouched: the same block and bitmap, the same pixels.
    EXPECT_EQ(previousDib, g_hDib);
    EXPECT_EQ(previousCapture, g_hdcCapture.Bitmap());
    ASSERT_NE(nullptr, g_lpDib);
    EXPECT_EQ(kW, g_lpDib->bmiHeader.biWidth);
    EXPECT_EQ(kH, g_lpDib->bmiHeader.biHeight);
    EXPECT_TRUE(preview == Pixels(g_hdcImage, kW, kH)) << "the preview's picture";
    EXPECT_TRUE(captured == Pixels(g_hdcCapture, kW, kH)) << "the capture's bitmap";
    EXPECT_FALSE(g_bAreaMode);
    EXPECT_FALSE(g_bFullScreen);
}

// A capture of 6000 x 4000 (from an edit window's Resize) with room for only some of its
// pictures: each case leaves as many as it names, the last cases all of them.
TEST_F(CaptureMemory, EveryPictureOfACaptureIsMadeBeforeThePreviousOneGoes) {
    const int cx = 6000, cy = 4000;
    BITMAP probe = {};
    {
        CBitmapOwner bitmap = CompatibleBitmap(g_hdcScreen, 16, 16);
        ASSERT_TRUE(GetObjectA(bitmap, sizeof probe, &probe));
    }
    // A bitmap at the display's depth; the capture's block at its own depth, and the packed
    // image of a change to 8 bits.
    const SIZE_T bitmapBytes = SIZE_T{DibRowBytes(cx, probe.bmBitsPixel)} * cy;
    BITMAPINFOHEADER block;
    DibInitHeader(&block, cx, cy, probe.bmBitsPixel >= 16 ? 24 : 8);
    const SIZE_T blockBytes = DibTotalSize(&block);
    DibInitHeader(&block, cx, cy, 8);
    const SIZE_T eightBitBytes = DibTotalSize(&block);
    const SIZE_T largest = std::max(bitmapBytes, blockBytes);
    const SIZE_T smallest = std::min({bitmapBytes, blockBytes, eightBitBytes});

    struct MemoryCase {
        const char* name;
        int holes;       // pieces the process can still have
        int depth;       // chosen depth (the last one applied is 24)
        bool taken;
    };
    const MemoryCase cases[] = {
        {"capture bitmap and block only: no image DC", 2, 24, false},
        {"one image DC, not the full-colour one", 3, 24, false},
        {"every picture of a capture at 24 bits", 4, 24, true},
        {"a change to 8 bits without its work bitmap", 4, 8, false},
        {"every picture of a capture at 8 bits", 6, 8, true},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        s_boxes.clear();
        m_host.fatal = m_host.images = m_host.editRestored = 0;
        g_iColorDepth = c.depth;
        g_iLastDepth = 24;
        const HGLOBAL previousDib = g_hDib;
        const HBITMAP previousImage = g_hdcImage.Bitmap(), previousImage2 = g_hdcImage2.Bitmap();
        const LONG previousWidth = g_lpDib->bmiHeader.biWidth;
        g_rcCapture = RECT{0, 0, 50, 40};
        CaptureRequest request;
        request.bSlotResized = true;
        request.bImageResized = true;
        request.cxResized = cx;
        request.cyResized = cy;
        BOOL taken = FALSE;
        {
            AddressSpaceHold hold(largest, smallest, c.holes);
            ASSERT_TRUE(hold.Enough()) << "this process never had room for the pictures";
            taken = m_driver.TakeCapture(request);
        }
        EXPECT_EQ(0, m_host.fatal) << "the program goes on";
        if (c.taken) {
            EXPECT_TRUE(taken);
            EXPECT_TRUE(s_boxes.empty());
            EXPECT_EQ(1, m_host.images);
            ASSERT_NE(nullptr, g_lpDib);
            EXPECT_EQ(cx, g_lpDib->bmiHeader.biWidth);
            for (CBitmapSlot* slot : {&g_hdcCapture, &g_hdcImage, &g_hdcImage2}) {
                BITMAP made = {};
                ASSERT_TRUE(GetObjectA(slot->Bitmap(), sizeof made, &made)) << "a DC without its picture";
                EXPECT_EQ(cx, made.bmWidth);
                EXPECT_EQ(cy, made.bmHeight);
            }
        } else {
            EXPECT_FALSE(taken);
            EXPECT_EQ(1u, s_boxes.size()) << "one message box";
            if (!s_boxes.empty()) EXPECT_EQ("Not enough memory to capture 6000 x 4000 pixels.", s_boxes[0].text);
            EXPECT_EQ(0, m_host.images) << "no new image";
            EXPECT_EQ(1, m_host.editRestored);
            EXPECT_EQ(previousDib, g_hDib) << "the previous picture stays";
            EXPECT_EQ(previousImage, g_hdcImage.Bitmap());
            EXPECT_EQ(previousImage2, g_hdcImage2.Bitmap());
            if (g_lpDib) EXPECT_EQ(previousWidth, g_lpDib->bmiHeader.biWidth);
        }
    }
}

}  // namespace
