// A small world for the conversion tests: the display DC, the image DCs holding a known
// picture, the capture bitmap and a 24-bit current image, set up as the main window has them.
#pragma once

#include "app/res/resource.h"
#include "framework/GdiOwners.h"
#include "image/DibPalette.h"
#include "image/GlobalsWin.h"
#include "image/PackedDib.h"
#include "image/ScreenConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace imagetest {

// Colour of pixel (x, y), y from the top, of the test picture: asymmetric, no two rows or
// columns alike.
inline COLORREF PictureColor(int x, int y) {
    return RGB((x * 40 + 10) & 0xFF, (y * 50 + 20) & 0xFF, ((x + 2 * y) * 23 + 5) & 0xFF);
}

// Draws colours into a DDB through a 24-bit DIB (pixel (x, y) from colorOf).
inline void PaintBitmap(HDC dc, HBITMAP bitmap, int w, int h, COLORREF (*colorOf)(int, int)) {
    BITMAPINFO bi = {};
    DibInitHeader(&bi.bmiHeader, w, h, 24);
    std::vector<BYTE> bits(DibRowBytes(w, 24) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = &bits[(h - 1 - y) * DibRowBytes(w, 24) + 3 * x];
            const COLORREF c = colorOf(x, y);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    SetDIBits(dc, bitmap, 0, h, bits.data(), &bi, DIB_RGB_COLORS);
}

class ImageWorld : public testing::Test {
protected:
    static constexpr int kW = 121;
    static constexpr int kH = 77;

    void SetUp() override {
        g_hdcScreen = CDcOwner::Display();
        ASSERT_NE(g_hdcScreen.Get(), nullptr);
        g_bPaletteDevice = GetDeviceCaps(g_hdcScreen, BITSPIXEL) < 16;
        g_nSysPalSize = GetDeviceCaps(g_hdcScreen, SIZEPALETTE);
        // Each DC holds the picture, painted before it is selected (SetDIBits needs that).
        for (CBitmapSlot* slot : {&g_hdcCapture, &g_hdcImage, &g_hdcImage2}) {
            ASSERT_TRUE(slot->Create(g_hdcScreen));
            CBitmapOwner picture = CompatibleBitmap(g_hdcScreen, kW, kH);
            PaintBitmap(g_hdcScreen, picture, kW, kH, PictureColor);
            slot->Put(std::move(picture));
        }
        // The current image: the picture at 24 bits, as a capture makes it.
        BITMAPINFOHEADER header;
        DibInitHeader(&header, kW, kH, 24);
        g_hDib = DibAlloc(DibTotalSize(&header));
        g_lpDib = static_cast<BITMAPINFO*>(DibLock(g_hDib));
        g_lpDib->bmiHeader = header;
        GetDIBits(g_hdcScreen, g_hdcCapture.Bitmap(), 0, kH, DibBits(&g_lpDib->bmiHeader), g_lpDib,
                  DIB_RGB_COLORS);
        g_cxDraw = kW;
        g_cyDraw = kH;
        g_iColorDepth = 24;
        g_iLastDepth = 24;
        g_bGifBusy = false;
        g_bSplash = false;
        g_bHaveImage = false;
        g_bFromCaptureCommand = false;
        g_hPalette.Reset();
        s_invalidations = 0;
        m_previousInvalidator = SetScreenInvalidator(&CountInvalidation);
    }

    void TearDown() override {
        SetScreenInvalidator(m_previousInvalidator);
        FreeConversionBlocks();
        DibFree(g_hDib);
        g_hDib = nullptr;
        g_lpDib = nullptr;
        g_lpDib2 = nullptr;
        for (HDC dc : {g_hdcScreen.Get(), g_hdcImage.Get(), g_hdcImage2.Get(), g_hdcCapture.Get()})
            SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
        g_hPalette.Reset();
        for (CBitmapSlot* slot : {&g_hdcImage, &g_hdcImage2, &g_hdcCapture}) slot->Destroy();
        g_hdcScreen.Reset();
        g_iColorDepth = g_iLastDepth = 24;
        g_bGifBusy = false;
        g_dwDibSize = 0;
        g_bmfHeader = {};
    }

    static void CountInvalidation() { ++s_invalidations; }

    // Pixel (x, y) of a DC, compared with the picture.
    static void ExpectPicture(HDC dc, int w, int h, const char* what) {
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (GetPixel(dc, x, y) != PictureColor(x, y) && wrong++ < 5)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                                  << GetPixel(dc, x, y) << ", not " << PictureColor(x, y);
        EXPECT_EQ(wrong, 0) << what;
    }

    static inline int s_invalidations = 0;
    ScreenInvalidator m_previousInvalidator = nullptr;
};

// A stand-in for the main window with the menu the depth commands check their marks in (24
// checked), of a window class of the caller's (its procedure takes the posted commands).
inline HWND MainWindowWithDepthMenu(const char* className, const char* caption, WNDPROC proc) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    HMENU bar = CreateMenu();
    HMENU depth = CreatePopupMenu();
    AppendMenuA(depth, MF_STRING, IDM_DEPTH_4, "&4 Bit");
    AppendMenuA(depth, MF_STRING, IDM_DEPTH_8, "8 &Bit");
    AppendMenuA(depth, MF_STRING, IDM_DEPTH_16, "16 B&it");
    AppendMenuA(depth, MF_STRING | MF_CHECKED, IDM_DEPTH_24, "24 Bi&t");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(depth), "Color D&epth");
    return CreateWindowA(className, caption, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, bar, wc.hInstance, nullptr);
}

}  // namespace imagetest
