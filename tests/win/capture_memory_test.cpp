// A capture whose bitmap cannot be made (more pixels than the memory left): the user is told,
// with the size, and the picture and the main window stay as they were; the program goes on.
#include "base/Messages.h"
#include "capture/CaptureDriver.h"
#include "capture/CaptureState.h"
#include "image/GlobalsWin.h"
#include "tests/win/image_fixture.h"
#include "tests/win/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using imagetest::ImageWorld;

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

}  // namespace
