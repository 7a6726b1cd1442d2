// Printing from Tessary, driven as a user drives it: a window of ours with coloured areas is
// captured, Print (or an edit window's File > Print) opens the Print Aspect dialog, a mode is
// chosen there, and the system's Print dialog sends the page to the PDF printer that the test
// command set up (a CUPS queue of its own, cups-pdf behind it). The PDF is turned back into
// pixels with pdftoppm and compared with the geometry that the printer's own numbers give.
#include "app/PrintRules.h"

#include "tests/support/PatternWindow.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/UnixCommand.h"
#include "tests/support/WindowCapture.h"

#include <gtest/gtest.h>

#include <commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

// ---- Environment: what the test command tells us about the printer ----

std::string Env(const char* name) {
    char value[4096];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// A folder of its own for each test.
std::string TestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = ProgramFolder() + "\\print_e2e";
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += std::string("\\") + info->name();
    DeleteTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

// ---- The page as pixels ----

const int kRenderDpi = 50;

struct Page {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * w + x)]; }
};

// A binary PPM as pdftoppm writes it: "P6", width, height, 255, then the pixels.
bool ParsePpm(const std::string& bytes, Page* page) {
    size_t at = 0;
    auto field = [&]() -> long {
        while (at < bytes.size() && isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        size_t start = at;
        while (at < bytes.size() && !isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        return start == at ? -1 : std::atol(bytes.substr(start, at - start).c_str());
    };
    if (bytes.compare(0, 2, "P6") != 0) return false;
    at = 2;
    long w = field(), h = field(), max = field();
    if (w <= 0 || h <= 0 || max != 255) return false;
    ++at;  // the one blank after the maximum
    if (bytes.size() - at != static_cast<size_t>(w) * h * 3) return false;
    page->w = static_cast<int>(w);
    page->h = static_cast<int>(h);
    page->rgb.assign(bytes.begin() + at, bytes.end());
    return true;
}

// pdftoppm's picture of the PDF's first page, from the PPM file that it writes.
bool RenderPdf(const std::string& pdf, Page* page, std::string* why) {
    auto q = [](const std::string& dos) { return "'" + UnixPathOf(dos) + "'"; };
    const std::string log = pdf + ".log";
    const int code = RunUnixScript("'" + Env("TESSARY_PDFTOPPM") + "' -r " + std::to_string(kRenderDpi) +
                                   " -singlefile " + q(pdf) + " " + q(pdf) + " >" + q(log) + " 2>&1");
    if (code != 0) {
        *why = "pdftoppm answered " + std::to_string(code) + ": " + ReadWholeFile(log);
        return false;
    }
    if (!ParsePpm(ReadWholeFile(pdf + ".ppm"), page)) {
        *why = "pdftoppm's picture could not be read";
        return false;
    }
    return true;
}

// ---- The printer as the program sees it ----

struct PrinterFacts {
    int horzRes = 0, vertRes = 0, dpiX = 0, dpiY = 0, offsetX = 0, offsetY = 0, displayDpiX = 0, displayDpiY = 0;
};

// The default printer's numbers, from a DC of the kind the Print dialog gives, and the display's.
bool ReadPrinterFacts(PrinterFacts* out) {
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!PrintDlgA(&pd) || !pd.hDC) return false;
    out->horzRes = GetDeviceCaps(pd.hDC, HORZRES);
    out->vertRes = GetDeviceCaps(pd.hDC, VERTRES);
    out->dpiX = GetDeviceCaps(pd.hDC, LOGPIXELSX);
    out->dpiY = GetDeviceCaps(pd.hDC, LOGPIXELSY);
    out->offsetX = GetDeviceCaps(pd.hDC, PHYSICALOFFSETX);
    out->offsetY = GetDeviceCaps(pd.hDC, PHYSICALOFFSETY);
    DeleteDC(pd.hDC);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    HDC display = GetDC(nullptr);
    out->displayDpiX = GetDeviceCaps(display, LOGPIXELSX);
    out->displayDpiY = GetDeviceCaps(display, LOGPIXELSY);
    ReleaseDC(nullptr, display);
    return out->dpiX > 0 && out->dpiY > 0;
}

// Where a mode draws the pattern, in printer pixels: the whole printable area for Stretch To
// Page, else the rectangle that the page geometry (tested on its own on the host) computes from
// the printer's numbers, with fit for best fit.
PrintRect Destination(const PrinterFacts& p, int aspect) {
    if (aspect == kPrintStretchToPage) return PrintRect{0, 0, p.horzRes, p.vertRes};
    PrintInputs in{kPatternW, kPatternH, p.horzRes, p.vertRes, p.dpiX, p.dpiY, p.displayDpiX, p.displayDpiY};
    return ComputePrintRect(in, aspect == kPrintBestFit);
}

// ---- Checking a page ----

// Tolerances of the rendered page. One rendered pixel covers 300 / 50 = 6 printer dots, and an
// edge of the image rarely falls on a pixel's border: the renderer then blends that pixel with
// the white page (anti-aliasing), so an edge may show one pixel early or late. Colours go
// through the PostScript driver, Ghostscript's PDF writer and poppler without lossy compression,
// yet each may round a channel a little; 40 of 255 keeps every pure colour of the pattern far
// from every other. Paper counts as white from 240 up.
const int kEdgeSlack = 1, kColourSlack = 40, kWhiteFrom = 240;

struct Box {
    double left, top, right, bottom;  // in rendered pixels, right and bottom exclusive
};

bool Near(const unsigned char* px, COLORREF c) {
    return std::abs(px[0] - GetRValue(c)) <= kColourSlack && std::abs(px[1] - GetGValue(c)) <= kColourSlack &&
           std::abs(px[2] - GetBValue(c)) <= kColourSlack;
}
bool White(const unsigned char* px) { return px[0] >= kWhiteFrom && px[1] >= kWhiteFrom && px[2] >= kWhiteFrom; }

// The area of the pattern that shows at (x, y) of the image, null outside it.
const PatternArea* AreaAt(double x, double y) {
    if (x < 0 || y < 0 || x >= kPatternW || y >= kPatternH) return nullptr;
    const PatternArea* top = nullptr;
    for (const PatternArea& a : kAreas)  // later areas cover earlier ones
        if (x >= a.rc.left && x < a.rc.right && y >= a.rc.top && y < a.rc.bottom) top = &a;
    return top;
}

// The pattern fills box with its colours, and everything else on the page is white.
void ExpectPatternAt(const Page& page, const Box& box) {
    ASSERT_GT(page.w, 0);
    // Where the ink is: the box, to within an edge's slack.
    int inkLeft = page.w, inkTop = page.h, inkRight = -1, inkBottom = -1;
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x)
            if (!White(page.At(x, y))) {
                inkLeft = std::min(inkLeft, x);
                inkTop = std::min(inkTop, y);
                inkRight = std::max(inkRight, x + 1);
                inkBottom = std::max(inkBottom, y + 1);
            }
    EXPECT_NEAR(box.left, inkLeft, kEdgeSlack + 0.5) << "left edge of the image on the page";
    EXPECT_NEAR(box.top, inkTop, kEdgeSlack + 0.5) << "top edge";
    EXPECT_NEAR(std::min<double>(box.right, page.w), inkRight, kEdgeSlack + 0.5) << "right edge";
    EXPECT_NEAR(std::min<double>(box.bottom, page.h), inkBottom, kEdgeSlack + 0.5) << "bottom edge";

    // Each area in its colour, away from its edges (where the renderer blends neighbours).
    const double sx = (box.right - box.left) / kPatternW, sy = (box.bottom - box.top) / kPatternH;
    const double mx = (kEdgeSlack + 1) / sx, my = (kEdgeSlack + 1) / sy;  // that distance in image pixels
    int wrong = 0, checked = 0;
    std::string first;
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x) {
            const double px = (x + 0.5 - box.left) / sx, py = (y + 0.5 - box.top) / sy;
            const PatternArea* area = AreaAt(px, py);
            if (!area || AreaAt(px - mx, py) != area || AreaAt(px + mx, py) != area || AreaAt(px, py - my) != area ||
                AreaAt(px, py + my) != area)
                continue;
            ++checked;
            if (!Near(page.At(x, y), area->colour) && !wrong++) {
                const unsigned char* c = page.At(x, y);
                first = "at " + std::to_string(x) + "," + std::to_string(y) + " found " + std::to_string(c[0]) + " " +
                        std::to_string(c[1]) + " " + std::to_string(c[2]);
            }
        }
    EXPECT_GT(checked, 0) << "no pixel well inside the image";
    EXPECT_EQ(0, wrong) << wrong << " of " << checked << " pixels inside the image differ from the pattern, first "
                        << first;

    // The rest of the page: white.
    int ink = 0;
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x) {
            const bool besideImage = x >= box.left - kEdgeSlack - 1 && x < box.right + kEdgeSlack + 1 &&
                              y >= box.top - kEdgeSlack - 1 && y < box.bottom + kEdgeSlack + 1;
            if (!besideImage && !White(page.At(x, y))) ++ink;
        }
    EXPECT_EQ(0, ink) << "pixels outside the image that are not white";
}

// ---- Serialising the shared PDF folder ----

// cups-pdf names a PDF after its document ("TEST") in a folder that every test run on this
// machine shares; the lock of the test command keeps one print at a time from Print to the
// moment its PDF has been moved away.
class PdfFolderLock {
public:
    PdfFolderLock() {
        m_file = CreateFileA(DosPathOf(Env("TESSARY_PRINTER_LOCK")).c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
        // A lock held by another Wine server is never announced here: poll for it.
        m_held = m_file != INVALID_HANDLE_VALUE && WaitFor([&] {
            OVERLAPPED at = {};
            return LockFileEx(m_file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != FALSE;
        }, 300000);
    }
    ~PdfFolderLock() {
        if (m_file == INVALID_HANDLE_VALUE) return;
        if (m_held) {
            OVERLAPPED at = {};
            UnlockFileEx(m_file, 0, 1, 0, &at);
        }
        CloseHandle(m_file);
    }
    bool Held() const { return m_held; }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    bool m_held = false;
};

// The PDFs of document "TEST" in the printer's folder, with their times of writing.
std::map<std::string, FILETIME> TestPdfs(const std::string& folder) {
    std::map<std::string, FILETIME> found;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\TEST*.pdf").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do found[data.cFileName] = data.ftLastWriteTime;
    while (FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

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
        folder_ = TestFolder();
        ASSERT_TRUE(WaitFor([&] { return ScreenPixel(PatternRect().left + 60, PatternRect().top + 60) == RGB(255, 0, 0); }));
        ASSERT_TRUE(app_.Start());
    }
    void TearDown() override { app_.Stop(); }

    RECT PatternRect() const { return pattern_.Rect(); }

    void CapturePattern() {
        CaptureWindowByClicks(app_, pattern_.Hwnd(), POINT{60, 60}, POINT{10, 10}, RGB(0, 0, 255), kPatternW, kPatternH);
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

TEST_F(PrintE2e, PrintFromAnEditWindowPrintsTheMainWindowsImage) {
    CapturePattern();
    ASSERT_TRUE(app_.Foreground());
    ClickCentre(GetDlgItem(app_.Hwnd(), kEditButton));
    HWND edit = app_.WaitOwn("Edit", "Tessary");
    ASSERT_TRUE(edit) << "Edit opens an edit window";
    ASSERT_TRUE(app_.Foreground(edit));
    // The edit window's copy mirrored: its picture is no longer the main window's.
    SendKey(VK_MENU, false);
    Tap('D');
    SendKey(VK_MENU, true);
    ASSERT_TRUE(ChooseFromMenu('M')) << "Edit > Mirror";
    POINT corner = {kPatternW - 10, 10};
    ClientToScreen(edit, &corner);
    ASSERT_TRUE(WaitFor([&] { return ScreenPixel(corner.x, corner.y) == RGB(0, 0, 255); }))
        << "the edit window shows its picture mirrored";

    PdfFolderLock lock;
    ASSERT_TRUE(lock.Held());
    const auto before = TestPdfs(pdfFolder_);
    ASSERT_TRUE(app_.Foreground(edit));
    SendKey(VK_MENU, false);
    Tap('F');
    SendKey(VK_MENU, true);
    ASSERT_TRUE(ChooseFromMenu('P')) << "File > Print";
    HWND aspect = WaitAspectDialog();
    ASSERT_TRUE(aspect) << "the edit window's Print shows the Print Aspect dialog";
    CloseAspectDialog(aspect, Close::ClickBestFit);
    AnswerPrintDialog(IDOK);
    Page page;
    CollectPage(before, "from_edit.pdf", &page);
    if (HasFatalFailure()) return;
    ExpectPatternAt(page, OnPage(Destination(printer_, kPrintBestFit)));  // not mirrored
}

// Printing from an edit window: both dialogs belong to that window, so the main window and the
// other edit windows stay usable; a print asked for from any of them while this one runs is
// refused with a beep and opens nothing.
TEST_F(PrintE2e, PrintFromAnEditWindowOwnsBothDialogsAndRefusesASecondPrintFromAnyWindow) {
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
