// A thousand conversions and save preparations leave memory, blocks and GDI objects where
// they were.
#include "tests/win/image_fixture.h"

#include "tests/support/ProcessMemory.h"

#include <gtest/gtest.h>

namespace {

using imagetest::ImageWorld;
using tessary_test::PrivateBytes;

class ImageLeaks : public ImageWorld {
protected:
    // One round as the program runs it: a depth change re-rendered, a save prepared and its
    // conversion made the current header, the preview repainted from the capture.
    void Round(int i) {
        static const int depths[] = {4, 8, 16, 24};
        g_iColorDepth = depths[i % 4];
        RenderAtDepth(g_hdcImage2, g_hdcImage, g_iColorDepth);
        ASSERT_EQ(PrepareSaveDepth(g_hdcCapture, kW, kH), g_hdcCapture);
        g_lpDib = (i % 3 == 0) ? g_lpDib2 : m_captured;  // a save, or back to the capture
        ReleaseDcBitmap(g_hdcImage2);
        PaintCaptureInto(g_hdcImage2, g_hDib, 0, 0, kW, kH);
        CDibBlock image(DibAlloc(DibTotalSize(&g_lpDib2->bmiHeader)));
        std::memcpy(DibLock(image.Get()), g_lpDib2, DibTotalSize(&g_lpDib2->bmiHeader));
        DibUnlock(image.Get());
        CreateDibPalette256(image.Get());
    }
    BITMAPINFO* m_captured = nullptr;
};

TEST_F(ImageLeaks, AThousandRoundsEndWhereTheyBegan) {
    m_captured = g_lpDib;
    for (int i = 0; i < 24; ++i) Round(i);  // warm up: heaps and caches reach their size
    g_lpDib = m_captured;
    ConvertDcToDib(g_hdcImage2, 24);
    const long objects = LiveTrackedGdiObjects();
    const long blocks = DibLiveBlocks();
    const long conversions = LiveConversionBlocks();
    const SIZE_T memory = PrivateBytes();

    for (int i = 0; i < 1000; ++i) {
        Round(i);
        if (HasFatalFailure()) return;
    }
    g_lpDib = m_captured;
    ConvertDcToDib(g_hdcImage2, 24);

    EXPECT_FALSE(g_bSplash);
    EXPECT_EQ(LiveTrackedGdiObjects(), objects);
    EXPECT_EQ(DibLiveBlocks(), blocks);
    EXPECT_EQ(LiveConversionBlocks(), conversions);
    // Each round makes blocks of 5 to 28 KB and bitmaps of the picture's size: a leak of any
    // one of them per round would add at least 5 MB.
    if (memory != 0) {
        const SIZE_T after = PrivateBytes();
        EXPECT_LT(after, memory + 2 * 1024 * 1024) << "private bytes " << memory << " -> " << after;
    }
}

}  // namespace
