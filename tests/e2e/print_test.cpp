// Printing from Tessary, driven as a user drives it: a window of ours with coloured areas is
// captured, Print (or an edit window's File > Print) opens the Print Aspect dialog, a mode is
// chosen there, and the system's Print dialog sends the page to the PDF printer that the test
// command set up (a CUPS queue of its own, cups-pdf behind it). The PDF is turned back into
// pixels with pdftoppm and compared with the geometry that the printer's own numbers give.
#include "app/PrintRules.h"

#include "tests/support/CaptureSteps.h"
#include "tests/support/PatternWindow.h"
#include "tests/support/PrintSteps.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UnixCommand.h"
#include "tests/support/XInput.h"

#include <gtest/gtest.h>

#include <commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace tessary_e2e;

const int kPrintButton = IDC_PRINT, kEditButton = IDC_EDIT, kStretchToPageId = IDC_STRETCH_TO_PAGE;

// ---- The pattern: no white in it, so that its ink on the page shows where the image is ----

const int kPatternW = 160, kPatternH = 120;
const PatternArea kAreas[] = {
    {{0, 0, 96, 120}, RGB(255, 0, 0)},
    {{96, 0, 160, 120}, RGB(0, 255, 0)},
    {{0, 0, 32, 32}, RGB(0, 0, 255)},     // top-left: a flip or a turn moves it
    {{128, 88, 160, 120}, RGB(0, 0, 0)},  // bottom-right
};

// ---- The pattern as printed, and where each mode puts it ----

const PrintedPattern kPrinted = {kPatternW, kPatternH, kAreas, sizeof kAreas / sizeof kAreas[0]};

PrintRect Destination(const PrinterFacts& p, int aspect) { return PatternDestination(p, aspect, kPatternW, kPatternH); }

void ExpectPatternAt(const Page& page, const Box& box) { ExpectPrintedPattern(page, box, kPrinted); }

// ---- Driving Tessary ----

// The ways of closing the Print Aspect dialog.
enum class Close { ClickOriginal, ClickBestFit, ClickStretch, Enter, Escape, CloseBox };

class PrintE2e : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string skipped = Env("TESSARY_PRINTER_SKIPPED");
        if (!skipped.empty()) GTEST_SKIP() << "no printer: " << skipped;
        if (Env("TESSARY_PRINTER_PDF_FOLDER").empty() || DosPathOf("/").empty())
            GTEST_SKIP() << "no printer: these tests print to the PDF printer that scripts/test.sh sets up under Wine";
        ASSERT_TRUE(ReadPrinterFacts(&printer_)) << "the default printer gives a DC";
        pdfFolder_ = DosPathOf(Env("TESSARY_PRINTER_PDF_FOLDER"));
        folder_ = TestFolder("print_e2e");
        ASSERT_TRUE(WaitFor([&] { return ScreenPixel(PatternRect().left + 60, PatternRect().top + 60) == RGB(255, 0, 0); }));
        ASSERT_TRUE(app_.Start());
    }
    void TearDown() override { app_.Stop(); }

    RECT PatternRect() const { return pattern_.Rect(); }

    // Where the test command could not record the display's bells it has counted its set-up as
    // failed and names the reason here: the tests that count beeps skip instead of failing too.
    static bool BellsRecorded() { return Env("TESSARY_BELLS_UNRECORDED").empty(); }

    // Capture Window on the pattern (the pointer in its red area, which the frame's left side
    // crosses), until the preview shows its blue corner.
    void CapturePattern() {
        ASSERT_NO_FATAL_FAILURE(CaptureWindowOn(app_, PatternRect(), POINT{60, 60}, RGB(255, 0, 0)));
        ASSERT_TRUE(WaitFor([&] {
            const RECT pane = app_.PaneRect();
            const POINT offset = app_.PreviewOffset(kPatternW, kPatternH);
            return ScreenPixel(pane.left + offset.x + 10, pane.top + offset.y + 10) == RGB(0, 0, 255);
        }, 15000)) << "the preview shows the capture";
    }

    // The Print Aspect dialog, once it shows.
    HWND WaitAspectDialog() { return app_.WaitOwn(kDialogClassName, "Print Aspect"); }

    void CloseAspectDialog(HWND dialog, Close how) {
        ASSERT_TRUE(app_.Foreground(dialog));
        switch (how) {
        case Close::ClickOriginal: ClickCentre(GetDlgItem(dialog, IDCANCEL)); break;
        case Close::ClickBestFit: ClickCentre(GetDlgItem(dialog, IDOK)); break;
        case Close::ClickStretch: ClickCentre(GetDlgItem(dialog, kStretchToPageId)); break;
        case Close::Enter: Tap(VK_RETURN); break;
        case Close::Escape: Tap(VK_ESCAPE); break;
        case Close::CloseBox: {
            // The close box is where the frame answers HTCLOSE, along the middle of the caption.
            RECT rc;
            GetWindowRect(dialog, &rc);
            const int y = rc.top + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
            int x = rc.right - 1;
            while (x > rc.left && SendMessageA(dialog, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE) --x;
            ASSERT_GT(x, rc.left) << "the dialog has a close box";
            Click(x, y);
            break;
        }
        }
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the Print Aspect dialog closes";
    }

    // The system's Print dialog, answered with OK (IDOK) or Cancel.
    void AnswerPrintDialog(int button) {
        HWND dialog = app_.WaitOwn(kDialogClassName, "Print");
        ASSERT_TRUE(dialog) << "the Print dialog shows";
        ASSERT_TRUE(app_.Foreground(dialog));
        ClickCentre(GetDlgItem(dialog, button));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the Print dialog closes";
    }

    // Waits for the PDF that this print makes, moves it into the test's folder as name and
    // renders it. Call with the lock held and the PDFs as they were before the print.
    void CollectPage(const std::map<std::string, FILETIME>& before, const std::string& name, Page* page) {
        std::string found;
        std::string last;
        ASSERT_TRUE(WaitFor([&] {
            for (const auto& [file, written] : TestPdfs(pdfFolder_)) {
                auto old = before.find(file);
                if (old != before.end() && CompareFileTime(&old->second, &written) == 0) continue;
                // cups-pdf writes the file in place: it is whole once it ends with the trailer
                // and stays the same between two looks.
                const std::string bytes = ReadWholeFile(pdfFolder_ + "\\" + file);
                const bool whole = bytes.size() > 8 && bytes.find("%%EOF", bytes.size() - 8) != std::string::npos;
                if (whole && bytes == last) {
                    found = file;
                    return true;
                }
                last = bytes;
            }
            return false;
        }, 60000)) << "a new PDF of document TEST in " << pdfFolder_;
        const std::string pdf = folder_ + name;
        ASSERT_TRUE(MoveFileExA((pdfFolder_ + "\\" + found).c_str(), pdf.c_str(),
                                MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING));
        std::string why;
        ASSERT_TRUE(RenderPdf(pdf, page, &why)) << why;
    }

    // Print, the Print Aspect dialog closed as how, OK in the Print dialog: the page.
    void PrintPage(Close how, const std::string& name, Page* page) {
        PdfFolderLock lock;
        ASSERT_TRUE(lock.Held()) << "the PDF folder's lock";
        const auto before = TestPdfs(pdfFolder_);
        ASSERT_TRUE(app_.Foreground());
        ClickCentre(GetDlgItem(app_.Hwnd(), kPrintButton));
        HWND aspect = WaitAspectDialog();
        ASSERT_TRUE(aspect) << "Print shows the Print Aspect dialog";
        CloseAspectDialog(aspect, how);
        AnswerPrintDialog(IDOK);
        CollectPage(before, name, page);
    }

    // The box of rendered pixels where a rectangle of printer pixels lands on the page.
    Box OnPage(const PrintRect& rc) const {
        const double sx = static_cast<double>(kRenderDpi) / printer_.dpiX, sy = static_cast<double>(kRenderDpi) / printer_.dpiY;
        return Box{(printer_.offsetX + rc.x) * sx, (printer_.offsetY + rc.y) * sy,
                   (printer_.offsetX + rc.x + rc.width) * sx, (printer_.offsetY + rc.y + rc.height) * sy};
    }

    PatternWindow pattern_{"TessaryPrintPattern", "Print Pattern", 600, 300, kPatternW, kPatternH, kAreas};
    TessaryProcess app_;
    PrinterFacts printer_;
    std::string pdfFolder_, folder_;
};

TEST_F(PrintE2e, EachWayOfClosingTheAspectDialogPrintsItsModeWhereTheGeometrySays) {
    CapturePattern();
    // The three modes give three different rectangles on this printer, or the table proves less.
    ASSERT_NE(Destination(printer_, kPrintOriginalSize).width, Destination(printer_, kPrintBestFit).width);
    ASSERT_NE(Destination(printer_, kPrintBestFit).height, Destination(printer_, kPrintStretchToPage).height);
    struct Case {
        const char* what;
        Close how;
        int aspect;
    } cases[] = {
        {"Original Size", Close::ClickOriginal, kPrintOriginalSize},
        {"Stretch Best Fit", Close::ClickBestFit, kPrintBestFit},
        {"Stretch To Page: the whole printable area", Close::ClickStretch, kPrintStretchToPage},
        {"Enter: best fit", Close::Enter, kPrintBestFit},
        {"Escape: original size", Close::Escape, kPrintOriginalSize},
        {"the close box: original size", Close::CloseBox, kPrintOriginalSize},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page page;
        PrintPage(c.how, "page" + std::to_string(++n) + ".pdf", &page);
        if (HasFatalFailure()) return;
        ExpectPatternAt(page, OnPage(Destination(printer_, c.aspect)));
    }
}

// The base units of a dialog in this font: the average width of the 52 letters, rounded, and
// the font's height.
SIZE DialogBaseUnits(const char* face, int points) {
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontA(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, 0, 0, 0, 0, face);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SIZE letters;
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return SIZE{(letters.cx / 26 + 1) / 2, tm.tmHeight};
}

TEST_F(PrintE2e, AspectDialogHasItsCaptionButtonsAndLayout) {
    CapturePattern();
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kPrintButton));
    HWND dialog = WaitAspectDialog();
    ASSERT_TRUE(dialog);
    char cls[64] = "";
    GetClassNameA(dialog, cls, sizeof cls);
    EXPECT_STREQ("#32770", cls);
    const LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_EQ(WS_CAPTION | WS_SYSMENU | WS_POPUP, style & (WS_CAPTION | WS_SYSMENU | WS_POPUP | WS_CHILD));

    struct Control {
        int id;  // -1: the static text, which has no number of its own
        const char* cls;
        const char* text;
        RECT units;  // left, top, width, height in dialog units
        bool isDefault;
    } controls[] = {
        {IDOK, "Button", "Stretch Best Fit ", {73, 42, 61, 14}, true},  // its text ends with a blank
        {IDCANCEL, "Button", "Original Size", {7, 42, 61, 14}, false},
        {kStretchToPageId, "Button", "Stretch To Page", {139, 42, 61, 14}, false},
        {-1, "Static", "Please select your print preference", {48, 20, 110, 8}, false},
    };
    // Dialog units of 8-point MS Sans Serif, measured here as the dialog manager measures them
    // (MapDialogRect answers only in the dialog's own process).
    const SIZE base = DialogBaseUnits("MS Sans Serif", 8);
    const double ux = base.cx / 4.0, uy = base.cy / 8.0;
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_NEAR(207 * ux, client.right, 1.0) << "client width";
    EXPECT_NEAR(63 * uy, client.bottom, 1.0) << "client height";
    int children = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(4, children);
    for (const Control& c : controls) {
        SCOPED_TRACE(c.text);
        HWND hwnd = nullptr;
        for (HWND child = GetWindow(dialog, GW_CHILD); child && !hwnd; child = GetWindow(child, GW_HWNDNEXT))
            if (static_cast<int>(GetWindowLongA(child, GWL_ID)) == c.id) hwnd = child;
        ASSERT_TRUE(hwnd);
        GetClassNameA(hwnd, cls, sizeof cls);
        EXPECT_STREQ(c.cls, cls);
        char text[128] = "";
        GetWindowTextA(hwnd, text, sizeof text);
        EXPECT_STREQ(c.text, text);
        if (std::string(c.cls) == "Button") {
            EXPECT_EQ(c.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, GetWindowLongA(hwnd, GWL_STYLE) & 0x0F);
        }
        RECT got;
        GetWindowRect(hwnd, &got);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
        EXPECT_NEAR(c.units.left * ux, got.left, 1.0);
        EXPECT_NEAR(c.units.top * uy, got.top, 1.0);
        EXPECT_NEAR(c.units.right * ux, got.right - got.left, 1.0) << "width";
        EXPECT_NEAR(c.units.bottom * uy, got.bottom - got.top, 1.0) << "height";
    }

    // Escape; then the Print dialog, cancelled: nothing more to print here.
    CloseAspectDialog(dialog, Close::Escape);
    AnswerPrintDialog(IDCANCEL);
}

TEST_F(PrintE2e, CancellingThePrintDialogBeepsOnceAndPrintsNothing) {
    // Wine rings the X display's bell for a beep; the test command records each bell there.
    if (!BellsRecorded()) GTEST_SKIP() << "no record of the display's bells: " << Env("TESSARY_BELLS_UNRECORDED");
    const std::string bellLog = DosPathOf(Env("TESSARY_BELL_LOG"));
    ASSERT_FALSE(Env("TESSARY_BELL_LOG").empty()) << "the test command records no bells of the display";
    const std::string jobLog = DosPathOf(Env("TESSARY_PRINTER_JOB_LOG"));
    auto bells = [&] { return CountOf(ReadWholeFile(bellLog), "bell"); };
    auto jobs = [&] { return CountOf(ReadWholeFile(jobLog), "Queued on"); };
    CapturePattern();
    const size_t bellsBefore = bells(), jobsBefore = jobs();

    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kPrintButton));
    HWND aspect = WaitAspectDialog();
    ASSERT_TRUE(aspect);
    CloseAspectDialog(aspect, Close::ClickStretch);
    AnswerPrintDialog(IDCANCEL);
    // Wine's X driver sends the bell on the display connection that it draws with, and that
    // connection is flushed when the program next draws: a repaint of the main window lets a bell
    // that was rung out.
    EXPECT_TRUE(WaitFor([&] {
        InvalidateRect(app_.Hwnd(), nullptr, FALSE);
        return bells() > bellsBefore;
    }, 10000)) << "a beep";
    EXPECT_FALSE(app_.FindOwnWhere(kDialogClassName, nullptr, [&](HWND h) { return h != app_.Hwnd(); }))
        << "no box or dialog stays open";

    // A print after it: its job is the first one since, as the queue takes jobs in order.
    Page page;
    PrintPage(Close::ClickStretch, "after_cancel.pdf", &page);
    if (HasFatalFailure()) return;
    ExpectPatternAt(page, OnPage(Destination(printer_, kPrintStretchToPage)));
    EXPECT_EQ(jobsBefore + 1, jobs()) << "the cancelled print made no job";
    // The dialogs of that print have repainted the main window more than once since.
    EXPECT_EQ(bellsBefore + 1, bells()) << "one beep, and none for the page that printed";
}

// A screen capture taken by its hot key while the Print Aspect dialog is up (the main window
// still hears Keytrap then): the page holds the picture current when it is printed, the whole
// screen with the pattern in its place, never the pattern's block that the capture let go.
TEST_F(PrintE2e, AScreenCaptureWhileTheAspectDialogIsUpIsWhatThePageHolds) {
    CapturePattern();
    PdfFolderLock lock;
    ASSERT_TRUE(lock.Held());
    const auto before = TestPdfs(pdfFolder_);
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kPrintButton));
    HWND aspect = WaitAspectDialog();
    ASSERT_TRUE(aspect);
    ASSERT_TRUE(app_.Foreground(aspect));
    ASSERT_FALSE(ScrollBarsShown(app_)) << "the pattern fits the pane";
    PressCombination({VK_CONTROL, VK_SHIFT, VK_F12});
    // Only a picture of the whole screen is larger than the pane.
    ASSERT_TRUE(WaitFor([&] { return ScrollBarsShown(app_); }, 15000)) << "the screen capture is taken";
    ASSERT_TRUE(IsWindow(aspect)) << "the Print Aspect dialog is still up";
    CloseAspectDialog(aspect, Close::ClickBestFit);
    AnswerPrintDialog(IDOK);
    Page page;
    CollectPage(before, "captured_meanwhile.pdf", &page);
    if (HasFatalFailure()) return;

    // Points well inside the pattern's areas, where the screen showed them.
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    const Box box = OnPage(PatternDestination(printer_, kPrintBestFit, sw, sh));
    const RECT rc = PatternRect();
    struct Spot {
        int x, y;
        COLORREF colour;
    } spots[] = {{16, 16, RGB(0, 0, 255)}, {60, 80, RGB(255, 0, 0)}, {112, 40, RGB(0, 255, 0)}, {144, 104, RGB(0, 0, 0)}};
    for (const Spot& s : spots) {
        const int x = static_cast<int>(box.left + (rc.left + s.x + 0.5) * (box.right - box.left) / sw);
        const int y = static_cast<int>(box.top + (rc.top + s.y + 0.5) * (box.bottom - box.top) / sh);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < page.w && y < page.h);
        const unsigned char* c = page.At(x, y);
        EXPECT_TRUE(Near(c, s.colour)) << "the pattern's (" << s.x << ", " << s.y << ") at " << x << "," << y << " found "
                                       << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
    }
}

// The edit window's picture mirrored and then cut from x 32 to (159, 119): the green area comes
// first, then the red one with the blue corner at its top right; the black corner is cut off.
const int kCutW = kPatternW - 1 - 32, kCutH = kPatternH - 1;
const PatternArea kEditedAreas[] = {
    {{0, 0, 32, kCutH}, RGB(0, 255, 0)},
    {{32, 0, kCutW, kCutH}, RGB(255, 0, 0)},
    {{96, 0, kCutW, 32}, RGB(0, 0, 255)},
};
const PrintedPattern kPrintedEdit = {kCutW, kCutH, kEditedAreas, sizeof kEditedAreas / sizeof kEditedAreas[0]};

// An edit window prints its own picture as it shows it, as its Save would write it: mirrored and
// cut here, so that both its pixels and its size differ from the main window's picture.
TEST_F(PrintE2e, PrintFromAnEditWindowPrintsItsOwnPicture) {
    CapturePattern();
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kEditButton));
    HWND edit = app_.WaitOwn("Edit", "Tessary");
    ASSERT_TRUE(edit) << "Edit opens an edit window";
    ASSERT_TRUE(app_.Foreground(edit));
    SendKey(VK_MENU, false);
    Tap('D');
    SendKey(VK_MENU, true);
    ASSERT_TRUE(ChooseFromMenu('M')) << "Edit > Mirror";
    POINT corner = {kPatternW - 10, 10};
    ClientToScreen(edit, &corner);
    ASSERT_TRUE(WaitFor([&] { return ScreenPixel(corner.x, corner.y) == RGB(0, 0, 255); }))
        << "the edit window shows its picture mirrored";
    // Edit > Crop, and two clicks in the window: from (32, 0) to (159, 119).
    WaitForInputIdle(app_.Process(), 5000);
    ASSERT_TRUE(app_.Foreground(edit));
    SendKey(VK_MENU, false);
    Tap('D');
    SendKey(VK_MENU, true);
    ASSERT_TRUE(ChooseFromMenu('C')) << "Edit > Crop";
    POINT first = {32, 0}, second = {kPatternW - 1, kPatternH - 1};
    ClientToScreen(edit, &first);
    ClientToScreen(edit, &second);
    ASSERT_TRUE(PointerClick(first.x, first.y));
    ASSERT_TRUE(PointerTo((first.x + second.x) / 2, (first.y + second.y) / 2));
    ASSERT_TRUE(PointerClick(second.x, second.y));
    ASSERT_TRUE(WaitFor([&] {
        POINT blue = {100, 10};  // red before the cut
        ClientToScreen(edit, &blue);
        return ScreenPixel(blue.x, blue.y) == RGB(0, 0, 255);
    }, 10000)) << "the edit window shows the cut";
    PdfFolderLock lock;
    ASSERT_TRUE(lock.Held());
    const auto before = TestPdfs(pdfFolder_);
    WaitForInputIdle(app_.Process(), 5000);
    ASSERT_TRUE(app_.Foreground(edit));
    SendKey(VK_MENU, false);
    Tap('F');
    SendKey(VK_MENU, true);
    ASSERT_TRUE(ChooseFromMenu('P')) << "File > Print";
    HWND aspect = WaitAspectDialog();
    ASSERT_TRUE(aspect) << "the edit window's Print shows the Print Aspect dialog";
    // At its original size: the blue corner's edge inside the red lies where the renderer's
    // blending stays within the comparison's slack.
    CloseAspectDialog(aspect, Close::ClickOriginal);
    AnswerPrintDialog(IDOK);
    Page page;
    CollectPage(before, "from_edit.pdf", &page);
    if (HasFatalFailure()) return;
    ExpectPrintedPattern(page, OnPage(PatternDestination(printer_, kPrintOriginalSize, kCutW, kCutH)), kPrintedEdit);
}

// Printing from an edit window: both dialogs belong to that window, so the main window and the
// other edit windows stay usable; a print asked for from any of them while this one runs is
// refused with a beep and opens nothing.
TEST_F(PrintE2e, PrintFromAnEditWindowOwnsBothDialogsAndRefusesASecondPrintFromAnyWindow) {
    if (!BellsRecorded()) GTEST_SKIP() << "no record of the display's bells: " << Env("TESSARY_BELLS_UNRECORDED");
    const std::string bellLog = DosPathOf(Env("TESSARY_BELL_LOG"));
    ASSERT_FALSE(Env("TESSARY_BELL_LOG").empty()) << "the test command records no bells of the display";
    auto bells = [&] { return CountOf(ReadWholeFile(bellLog), "bell"); };
    // A bell is let out when the program next draws (see the cancelled print above).
    auto waitBell = [&](size_t after) {
        return WaitFor([&] {
            InvalidateRect(app_.Hwnd(), nullptr, FALSE);
            return bells() > after;
        }, 10000);
    };
    auto menuPrint = [&](HWND edit) {
        ASSERT_TRUE(app_.Foreground(edit));
        SendKey(VK_MENU, false);
        Tap('F');
        SendKey(VK_MENU, true);
        ASSERT_TRUE(ChooseFromMenu('P')) << "File > Print";
    };
    CapturePattern();
    HWND edits[2] = {};
    for (HWND& edit : edits) {
        ASSERT_TRUE(app_.Foreground());
        const auto isNew = [&](HWND h) { return h != edits[0]; };
        ClickCentre(GetDlgItem(app_.Hwnd(), kEditButton));
        ASSERT_TRUE(WaitFor([&] { return (edit = app_.FindOwnWhere("Edit", "Tessary", isNew)) != nullptr; }))
            << "Edit opens an edit window";
    }
    // The second window moved aside, as a user would, so that it covers neither the first one
    // nor the dialogs that open over it.
    SetWindowPos(edits[1], nullptr, 10, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitFor([&] {
        RECT rc;
        GetWindowRect(edits[1], &rc);
        return rc.left == 10 && rc.top == 500;
    }));

    ASSERT_NO_FATAL_FAILURE(menuPrint(edits[0]));
    HWND aspect = WaitAspectDialog();
    ASSERT_TRUE(aspect) << "the edit window's Print shows the Print Aspect dialog";
    EXPECT_EQ(edits[0], GetWindow(aspect, GW_OWNER)) << "owned by the edit window";
    EXPECT_TRUE(IsWindowEnabled(app_.Hwnd())) << "the main window stays usable";
    auto anotherAspect = [&] {
        return app_.FindOwnWhere(kDialogClassName, "Print Aspect", [&](HWND h) { return h != aspect; });
    };

    {
        SCOPED_TRACE("the main window's Print button");
        const size_t before = bells();
        ASSERT_TRUE(app_.Foreground());
        ClickCentre(GetDlgItem(app_.Hwnd(), kPrintButton));
        EXPECT_TRUE(waitBell(before)) << "a beep";
        EXPECT_FALSE(anotherAspect()) << "no second Print Aspect dialog";
    }
    {
        SCOPED_TRACE("another edit window's File > Print");
        const size_t before = bells();
        ASSERT_NO_FATAL_FAILURE(menuPrint(edits[1]));
        EXPECT_TRUE(waitBell(before)) << "a beep";
        EXPECT_FALSE(anotherAspect()) << "no second Print Aspect dialog";
    }
    EXPECT_TRUE(IsWindow(aspect)) << "the first print goes on";
    // The main window, in front since its click, covers the dialog; under Wine's desktop the
    // activation alone does not raise it.
    SetWindowPos(aspect, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CloseAspectDialog(aspect, Close::ClickOriginal);
    HWND print = app_.WaitOwn(kDialogClassName, "Print");
    ASSERT_TRUE(print) << "the Print dialog shows";
    EXPECT_EQ(edits[0], GetWindow(print, GW_OWNER)) << "owned by the same window as the Print Aspect dialog";
    const size_t before = bells();
    ASSERT_TRUE(app_.Foreground(print));
    ClickCentre(GetDlgItem(print, IDCANCEL));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(print); })) << "the Print dialog closes";
    EXPECT_TRUE(waitBell(before)) << "the cancelled print beeps";

    // The print is over: the main window prints again.
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kPrintButton));
    aspect = WaitAspectDialog();
    ASSERT_TRUE(aspect) << "Print works again once the print has ended";
    EXPECT_EQ(app_.Hwnd(), GetWindow(aspect, GW_OWNER)) << "owned by the main window";
    CloseAspectDialog(aspect, Close::Escape);
    AnswerPrintDialog(IDCANCEL);
}

// The main window stays usable while an edit window's print asks for its geometry, so the user
// can quit there: the program ends, and no Print dialog comes up for it on the way.
TEST_F(PrintE2e, QuittingWhileAnEditWindowsPrintAsksForTheAspectEndsWithoutAPrintDialog) {
    CapturePattern();
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kEditButton));
    HWND edit = app_.WaitOwn("Edit", "Tessary");
    ASSERT_TRUE(edit) << "Edit opens an edit window";
    ASSERT_TRUE(app_.Foreground(edit));
    SendKey(VK_MENU, false);
    Tap('F');
    SendKey(VK_MENU, true);
    ASSERT_TRUE(ChooseFromMenu('P')) << "File > Print";
    ASSERT_TRUE(WaitAspectDialog()) << "the Print Aspect dialog shows";

    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), IDCANCEL));  // Quit
    EXPECT_EQ("Save Capture Before Exiting?", AnswerBox(app_, "Save?", IDCANCEL));
    bool printDialog = false;
    EXPECT_TRUE(WaitFor([&] {
        printDialog = printDialog || app_.FindOwn(kDialogClassName, "Print") != nullptr;
        return WaitForSingleObject(app_.Process(), 0) == WAIT_OBJECT_0;
    }, 15000)) << "the program ends";
    EXPECT_FALSE(printDialog) << "no Print dialog on the way out";
}

// Needs no printer: the program refuses before it asks for one.
TEST(PrintNoImageE2e, PrintWithoutAnImageSaysSoInAnErrorBox) {
    TessaryProcess app;
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.Foreground());
    ClickCentre(GetDlgItem(app.Hwnd(), kPrintButton));
    HWND box = app.WaitOwn(kDialogClassName, "Error");
    ASSERT_TRUE(box) << "an Error box";
    EXPECT_EQ("Nothing To Print! Capture A Screen First.", BoxText(box));
    EXPECT_FALSE(app.FindOwnShownOrNot(kDialogClassName, "Print Aspect"));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    EXPECT_FALSE(app.FindOwnShownOrNot(kDialogClassName, "Print Aspect")) << "nothing is printed after the box";
    EXPECT_FALSE(app.FindOwnShownOrNot(kDialogClassName, "Print"));
}

}  // namespace
