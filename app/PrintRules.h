// Where a printed page puts the current image, and the order of the printer calls for one
// page. Pure rules, shared by the Print command and the tests.
#pragma once

#include "base/wintypes.h"

// The three page geometries that the Print Aspect dialog offers, with the numbers the dialog
// keeps for them.
enum PrintAspect {
    kPrintOriginalSize = 0,  // each screen pixel a whole number of printer dots
    kPrintBestFit = 1,       // the page's width, the picture's physical proportions
    kPrintStretchToPage = 2, // the whole printable area
};

// What the geometry is computed from: the image, the printer's printable area and
// resolution, and the display's resolution (all in pixels and dots per inch).
struct PrintInputs {
    int imageWidth;
    int imageHeight;
    int pageWidth;      // the printer's HORZRES
    int pageHeight;     // the printer's VERTRES
    int printerDpiX;    // the printer's LOGPIXELSX, LOGPIXELSY
    int printerDpiY;
    int displayDpiX;    // the display's LOGPIXELSX, LOGPIXELSY
    int displayDpiY;
};

// The device capabilities the geometry reads, by the platform's numbers.
enum PrintCap {
    kCapHorzRes = 8,      // HORZRES
    kCapVertRes = 10,     // VERTRES
    kCapLogPixelsX = 88,  // LOGPIXELSX
    kCapLogPixelsY = 90,  // LOGPIXELSY
};

// The geometry's inputs for a w x h image from two devices' answers (printerCaps and
// displayCaps called with a PrintCap, as GetDeviceCaps answers).
template <class PrinterCaps, class DisplayCaps>
PrintInputs GatherPrintInputs(int w, int h, PrinterCaps printerCaps, DisplayCaps displayCaps) {
    PrintInputs in{};
    in.imageWidth = w;
    in.imageHeight = h;
    in.pageWidth = printerCaps(kCapHorzRes);
    in.pageHeight = printerCaps(kCapVertRes);
    in.printerDpiX = printerCaps(kCapLogPixelsX);
    in.printerDpiY = printerCaps(kCapLogPixelsY);
    in.displayDpiX = displayCaps(kCapLogPixelsX);
    in.displayDpiY = displayCaps(kCapLogPixelsY);
    return in;
}

// Whether the geometry can be computed: every resolution is divided by, and so is the image's
// width. A device that answers 0 (a DC that was not made answers 0 to everything) cannot print.
inline bool PrintInputsUsable(const PrintInputs& in) {
    return in.printerDpiX > 0 && in.printerDpiY > 0 && in.displayDpiX > 0 && in.displayDpiY > 0 &&
           in.imageWidth > 0 && in.imageHeight > 0;
}

struct PrintRect {
    int x;
    int y;
    int width;
    int height;
};

// The destination of the image in printer pixels. Without fit, one screen pixel becomes the
// whole number of printer dots that the integer resolution ratio gives (600 / 96 is 6), unless
// that is wider than the page; with fit, or when it is too wide, the image takes the page's
// width and its height keeps the physical aspect ratio. A height beyond the page is cut to it.
// The inputs must be usable (PrintInputsUsable).
inline PrintRect ComputePrintRect(const PrintInputs& in, bool fit) {
    PrintRect rc{0, 0, 0, 0};
    rc.height = (in.printerDpiY / in.displayDpiY) * in.imageHeight;
    rc.width = (in.printerDpiX / in.displayDpiX) * in.imageWidth;
    if (in.pageWidth < rc.width || fit) {
        // In extended precision: the product of four sizes soon passes what 32 bits hold.
        long double height = static_cast<long double>(in.imageHeight) * in.printerDpiY * in.pageWidth /
                             (static_cast<long double>(in.imageWidth) * in.printerDpiX);
        // Cut to the page before it becomes an int: the quotient can pass what an int holds.
        if (height > in.pageHeight) height = in.pageHeight;
        rc.height = static_cast<int>(height);
        rc.width = in.pageWidth;
    }
    if (in.pageHeight < rc.height) rc.height = in.pageHeight;
    return rc;
}

// What is drawn: "Stretch To Page" covers the printable area from the rectangle's origin; the
// other two modes draw the rectangle itself. fit is whether the Print Aspect dialog ended with
// OK, which it does for best fit and for stretch to page.
inline PrintRect PrintDestination(const PrintInputs& in, bool fit, int aspect) {
    PrintRect rc = ComputePrintRect(in, fit);
    if (aspect == kPrintStretchToPage) {
        rc.width = in.pageWidth;
        rc.height = in.pageHeight;
    }
    return rc;
}

// The printer calls of one page, with the platform's results (StartDoc, StartPage and EndPage
// answer a positive number on success).
class PrintJobSteps {
public:
    virtual ~PrintJobSteps() = default;
    virtual int StartDoc() = 0;
    virtual int StartPage() = 0;
    virtual void DrawImage() = 0;
    virtual int EndPage() = 0;
    virtual int EndDoc() = 0;
    virtual int AbortDoc() = 0;
};

// Prints one page. A document that does not start prints nothing and is not reported. The page
// is ended even when it did not start. When the page cannot be ended the document is aborted,
// so that no job stays open in the spooler, and the answer is false.
inline bool RunPrintJob(PrintJobSteps& steps) {
    if (steps.StartDoc() <= 0) return true;
    if (steps.StartPage() > 0) steps.DrawImage();
    if (steps.EndPage() < 0) {
        steps.AbortDoc();
        return false;
    }
    steps.EndDoc();
    return true;
}
