// The print geometry's inputs as the Print command reads them from device contexts: a DC that
// was not made gives no geometry (the command beeps instead of dividing by a resolution of 0).
#include "app/Print.h"

#include "image/PackedDib.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintInputs, ReadFromADcTheyAreItsAnswersAndWithoutOneThereAreNone) {
    BITMAPINFOHEADER image;
    DibInitHeader(&image, 160, 120, 24);
    HDC display = GetDC(nullptr);
    ASSERT_NE(nullptr, display);
    PrintInputs in{};
    // The display stands in for a printer: each answer is where it belongs.
    const bool read = ReadPrintInputs(display, image, &in);
    const int dpiX = GetDeviceCaps(display, LOGPIXELSX), dpiY = GetDeviceCaps(display, LOGPIXELSY);
    const int horzRes = GetDeviceCaps(display, HORZRES), vertRes = GetDeviceCaps(display, VERTRES);
    ReleaseDC(nullptr, display);
    ASSERT_TRUE(read);
    EXPECT_EQ(160, in.imageWidth);
    EXPECT_EQ(120, in.imageHeight);
    EXPECT_EQ(horzRes, in.pageWidth);
    EXPECT_EQ(vertRes, in.pageHeight);
    EXPECT_EQ(dpiX, in.printerDpiX);
    EXPECT_EQ(dpiY, in.printerDpiY);
    EXPECT_EQ(dpiX, in.displayDpiX);
    EXPECT_EQ(dpiY, in.displayDpiY);

    EXPECT_FALSE(ReadPrintInputs(nullptr, image, &in)) << "a printer DC that was not made";
    BITMAPINFOHEADER empty;
    DibInitHeader(&empty, 0, 120, 24);
    display = GetDC(nullptr);
    EXPECT_FALSE(ReadPrintInputs(display, empty, &in)) << "an image of no width";
    ReleaseDC(nullptr, display);
}

}  // namespace
