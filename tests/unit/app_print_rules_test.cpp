// The page geometry of the Print command and the order of its printer calls.
#include "app/PrintRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A printer of 8 x 11 inches printable at 600 dots per inch, a display of 96.
PrintInputs Printer600(int w, int h) { return PrintInputs{w, h, 4800, 6600, 600, 600, 96, 96}; }
// The PDF printer of the end-to-end tests: A4 at 300 dots per inch.
PrintInputs Printer300(int w, int h) { return PrintInputs{w, h, 2479, 3508, 300, 300, 96, 96}; }

// At original size each direction is scaled by the printer's resolution divided by the display's
// as whole numbers, so 300 / 96 is 3 and 72 / 96 is 0. A scaled width beyond the page switches to
// best fit, whereas a scaled height beyond the page is only cut.
TEST(PrintRect, OriginalSizeAndBestFit) {
    struct Case {
        const char* what;
        PrintInputs in;
        bool fit;
        // Holds x, y, width and height, not the right and bottom edges of a RECT.
        PrintRect want;
    } cases[] = {
        {"600 / 96 is 6: 100 x 100 prints 600 x 600 at the top-left", Printer600(100, 100), false, {0, 0, 600, 600}},
        {"300 / 96 is 3", Printer300(160, 120), false, {0, 0, 480, 360}},
        {"a printer below the display's resolution: ratio 0, an empty rectangle",
         PrintInputs{100, 100, 576, 792, 72, 72, 96, 96}, false, {0, 0, 0, 0}},
        {"each direction has its own ratio", PrintInputs{100, 100, 4800, 3300, 600, 300, 96, 96}, false, {0, 0, 600, 300}},
        {"scaled width over the page: best fit", Printer600(1000, 500), false, {0, 0, 4800, 2400}},
        {"scaled width exactly the page's stays at its size", Printer600(800, 100), false, {0, 0, 4800, 600}},
        {"one pixel more is wider than the page: best fit", Printer600(801, 100), false, {0, 0, 4800, 599}},
        {"original height beyond the page is cut, the width kept", Printer300(100, 2000), false, {0, 0, 300, 3508}},
        {"best fit fills the width, the height truncated toward zero", Printer300(160, 120), true, {0, 0, 2479, 1859}},
        {"best fit keeps the physical proportions on unequal resolutions",
         PrintInputs{100, 100, 4800, 3300, 600, 300, 96, 96}, true, {0, 0, 4800, 2400}},
        {"best fit of a tall image: the whole page, distorted", Printer600(100, 1000), true, {0, 0, 4800, 6600}},
        {"best fit of a small image grows it", Printer600(10, 5), true, {0, 0, 4800, 2400}},
        {"a product of sizes beyond 32 bits", PrintInputs{5000, 4000, 9920, 14030, 1200, 1200, 96, 96}, true,
         {0, 0, 9920, 7936}},
        {"a best-fit height beyond what an int holds is the page's", PrintInputs{1, 30000, 20000, 6600, 1, 2400, 96, 96},
         true, {0, 0, 20000, 6600}},
        {"a display whose resolutions differ: each direction its own ratio",
         PrintInputs{100, 100, 4800, 6600, 600, 600, 96, 200}, false, {0, 0, 600, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An image 801 wide comes to 801 x 6 = 4806, more than the page's 4800, so it is fitted:
        // the width becomes 4800 and the height 100 x 4800 / 801 = 599. With unequal resolutions
        // the fitted height is also scaled by the vertical over the horizontal one: a square 4800
        // wide at 600 across and 300 down is 2400 high.
        PrintRect rc = ComputePrintRect(c.in, c.fit);
        EXPECT_EQ(c.want.x, rc.x);
        EXPECT_EQ(c.want.y, rc.y);
        EXPECT_EQ(c.want.width, rc.width);
        EXPECT_EQ(c.want.height, rc.height);
    }
}

// The same 160 x 120 image goes through all three modes, which shows what sets them apart: 480 x
// 360, then 2479 x 1859, then the full 2479 x 3508. Stretching uses no ratio, so it fills the page
// even on the printer whose original size comes out empty.
TEST(PrintRect, WhatEachModeDraws) {
    struct Case {
        const char* what;
        PrintInputs in;
        int aspect;
        PrintRect want;
    } cases[] = {
        {"original size", Printer300(160, 120), kPrintOriginalSize, {0, 0, 480, 360}},
        {"best fit", Printer300(160, 120), kPrintBestFit, {0, 0, 2479, 1859}},
        {"stretch to page: the printable area", Printer300(160, 120), kPrintStretchToPage, {0, 0, 2479, 3508}},
        {"stretch to page of a tall image too", Printer600(100, 1000), kPrintStretchToPage, {0, 0, 4800, 6600}},
        {"stretch to page even where the ratio is 0", PrintInputs{100, 100, 576, 792, 72, 72, 96, 96},
         kPrintStretchToPage, {0, 0, 576, 792}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The best-fit flag is true for stretch to page as well, so it is the mode passed beside
        // it that tells those two apart.
        PrintRect rc = PrintDestination(c.in, c.aspect != kPrintOriginalSize, c.aspect);
        EXPECT_EQ(c.want.x, rc.x);
        EXPECT_EQ(c.want.y, rc.y);
        EXPECT_EQ(c.want.width, rc.width);
        EXPECT_EQ(c.want.height, rc.height);
    }
}

// Two devices' answers to GetDeviceCaps, by capability number; anything else answers -1.
struct Caps {
    // The order matters, as the rows below fill these by position: printable width, printable
    // height, then dots per inch across and down.
    int horzRes, vertRes, dpiX, dpiY;
    // Makes the struct callable with a capability number, so it can be handed over where the
    // answers of a device are asked for.
    int operator()(int cap) const {
        switch (cap) {
        case kCapHorzRes: return horzRes;
        case kCapVertRes: return vertRes;
        case kCapLogPixelsX: return dpiX;
        case kCapLogPixelsY: return dpiY;
        // Not a plausible size or resolution, so asking for a capability other than these four
        // shows up in the result.
        default: return -1;
        }
    }
};

// From the devices' answers to the page: each answer goes where it belongs, which a printer or
// a display with equal resolutions in both directions cannot show.
TEST(PrintRect, FromTheDevicesAnswers) {
    // Every row has unequal numbers across and down on one of the devices, so two swapped answers
    // change the rectangle. The display's width and height are 0 throughout, which must not
    // matter: only its resolutions are used.
    struct Case {
        const char* what;
        Caps printer, display;
        int w, h, aspect;
        PrintRect want;
    } cases[] = {
        {"a printer of 600 across and 300 down, original size", {4800, 3300, 600, 300}, {0, 0, 96, 96}, 100, 100,
         kPrintOriginalSize, {0, 0, 600, 300}},
        {"the same printer turned: 300 across and 600 down", {2400, 6600, 300, 600}, {0, 0, 96, 96}, 100, 100,
         kPrintOriginalSize, {0, 0, 300, 600}},
        {"a display of 96 across and 48 down", {4800, 6600, 600, 600}, {0, 0, 96, 48}, 100, 100, kPrintOriginalSize,
         {0, 0, 600, 1200}},
        {"best fit on 600 across and 300 down keeps the physical proportions", {4800, 3300, 600, 300}, {0, 0, 96, 96},
         200, 100, kPrintBestFit, {0, 0, 4800, 1200}},
        {"stretch to page: the printable width and height", {4800, 3300, 600, 300}, {0, 0, 96, 96}, 100, 100,
         kPrintStretchToPage, {0, 0, 4800, 3300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PrintInputs in = GatherPrintInputs(c.w, c.h, c.printer, c.display);
        // Comes before the rectangle is computed, since an unusable input would mean a division by
        // zero there.
        ASSERT_TRUE(PrintInputsUsable(in));
        // With a display of 48 down the vertical ratio is 600 / 48 = 12, so 100 rows of the image
        // become 1200, while the 96 across gives 6 and a width of 600.
        PrintRect rc = PrintDestination(in, c.aspect != kPrintOriginalSize, c.aspect);
        EXPECT_EQ(c.want.x, rc.x);
        EXPECT_EQ(c.want.y, rc.y);
        EXPECT_EQ(c.want.width, rc.width);
        EXPECT_EQ(c.want.height, rc.height);
    }
}

// Every resolution is divided by, and so is the image's width: a 0 from either device (a DC
// that was not made answers 0 to everything) or an empty image cannot be printed.
TEST(PrintRect, InputsThatCannotBeComputed) {
    // Each refused row spoils a single answer or size of the good PDF printer case, apart from the
    // display without a DC, which loses both resolutions. A ratio of 0 is no reason to refuse: the
    // 72 dpi printer stays usable although its original size is an empty rectangle.
    struct Case {
        const char* what;
        PrintInputs in;
        bool usable;
    } cases[] = {
        {"the PDF printer", Printer300(160, 120), true},
        {"a printer below the display's resolution still prints (an empty rectangle)",
         PrintInputs{100, 100, 576, 792, 72, 72, 96, 96}, true},
        {"no display DC", PrintInputs{160, 120, 2479, 3508, 300, 300, 0, 0}, false},
        {"a display answering 0 across", PrintInputs{160, 120, 2479, 3508, 300, 300, 0, 96}, false},
        {"a display answering 0 down", PrintInputs{160, 120, 2479, 3508, 300, 300, 96, 0}, false},
        {"a printer answering LOGPIXELSX 0", PrintInputs{160, 120, 2479, 3508, 0, 300, 96, 96}, false},
        {"a printer answering LOGPIXELSY 0", PrintInputs{160, 120, 2479, 3508, 300, 0, 96, 96}, false},
        {"a negative answer", PrintInputs{160, 120, 2479, 3508, -300, 300, 96, 96}, false},
        {"an image of no width", PrintInputs{0, 120, 2479, 3508, 300, 300, 96, 96}, false},
        {"an image of no height", PrintInputs{160, 0, 2479, 3508, 300, 300, 96, 96}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.usable, PrintInputsUsable(c.in));
    }
}

// A printer that answers as it is told and writes down what it was asked.
class ScriptedPrinter : public PrintJobSteps {
public:
    // Only the three answers that steer the job can be chosen; ending and aborting the document
    // answer 1 every time.
    ScriptedPrinter(int startDoc, int startPage, int endPage) : m_startDoc(startDoc), m_startPage(startPage), m_endPage(endPage) {}
    // The names of the calls in the order they came, with one blank between them; a test compares
    // the whole string, so an extra or missing call shows too.
    std::string calls;

    int StartDoc() override { return Call("StartDoc", m_startDoc); }
    int StartPage() override { return Call("StartPage", m_startPage); }
    // Has no answer to give, so the 0 is dropped and the call is only written down.
    void DrawImage() override { Call("Draw", 0); }
    int EndPage() override { return Call("EndPage", m_endPage); }
    int EndDoc() override { return Call("EndDoc", 1); }
    int AbortDoc() override { return Call("AbortDoc", 1); }

private:
    int Call(const char* name, int answer) {
        // The blank goes in front of every name but the first, so the log has none at either end.
        if (!calls.empty()) calls += ' ';
        calls += name;
        return answer;
    }
    int m_startDoc, m_startPage, m_endPage;
};

// The job answers false only when the page cannot be ended, that is when EndPage is below zero; it
// then aborts the document instead of ending it. A StartDoc answer of 0 or less stops the job at
// once, still with true. A StartPage answer of 0 or less skips just the drawing.
TEST(PrintJob, CallsAndAnswerForEachFailure) {
    struct Case {
        const char* what;
        int startDoc, startPage, endPage;
        const char* calls;
        bool answer;
    } cases[] = {
        {"a page printed", 1, 1, 1, "StartDoc StartPage Draw EndPage EndDoc", true},
        {"no document: nothing printed, nothing reported", 0, 1, 1, "StartDoc", true},
        {"no document (an error answer)", -1, 1, 1, "StartDoc", true},
        {"no page: it is still ended, and the document", 1, 0, 1, "StartDoc StartPage EndPage EndDoc", true},
        {"no page (an error answer)", 1, -1, 1, "StartDoc StartPage EndPage EndDoc", true},
        {"the page cannot be ended: the document is aborted, not left open", 1, 1, -1,
         "StartDoc StartPage Draw EndPage AbortDoc", false},
        {"no page and it cannot be ended", 1, -1, -1, "StartDoc StartPage EndPage AbortDoc", false},
        {"only an error answer below zero fails the page", 1, 1, 0, "StartDoc StartPage Draw EndPage EndDoc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new printer for each row, so that the log starts empty.
        ScriptedPrinter printer(c.startDoc, c.startPage, c.endPage);
        // Has to run before the next check, because it is this call that fills the log.
        EXPECT_EQ(c.answer, RunPrintJob(printer));
        EXPECT_EQ(c.calls, printer.calls);
    }
}

}  // namespace
