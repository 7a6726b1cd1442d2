// The printer's side of the printing end-to-end tests: what the test command says about the
// PDF printer it set up, the printer's numbers as the program sees them, the PDFs of the shared
// folder (one print at a time, under the test command's lock), and a page rendered back into
// pixels with pdftoppm and compared with where a pattern should be printed.
#pragma once

#include "app/PrintRules.h"

#include "tests/support/PatternWindow.h"
#include "tests/support/TessaryDriver.h"
#include "tests/support/UnixCommand.h"
#include "framework/HandleOwners.h"

#include <gtest/gtest.h>

#include <commdlg.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tessary_e2e {

// ---- Environment: what the test command tells us about the printer ----

inline std::string Env(const char* name) {
    char value[4096];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

inline size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// ---- The page as pixels ----

const int kRenderDpi = 50;

struct Page {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * w + x)]; }
};

// A binary PPM as pdftoppm writes it: "P6", width, height, 255, then the pixels.
inline bool ParsePpm(const std::string& bytes, Page* page) {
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
inline bool RenderPdf(const std::string& pdf, Page* page, std::string* why) {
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
inline bool ReadPrinterFacts(PrinterFacts* out) {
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
    const CGlobalOwner devMode(pd.hDevMode), devNames(pd.hDevNames);  // the dialog's settings, ours to free
    HDC display = GetDC(nullptr);
    out->displayDpiX = GetDeviceCaps(display, LOGPIXELSX);
    out->displayDpiY = GetDeviceCaps(display, LOGPIXELSY);
    ReleaseDC(nullptr, display);
    return out->dpiX > 0 && out->dpiY > 0;
}

// Where a mode draws an image of imageW x imageH, in printer pixels: the whole printable area
// for Stretch To Page, else the rectangle that the page geometry (tested on its own on the host)
// computes from the printer's numbers, with fit for best fit.
inline PrintRect PatternDestination(const PrinterFacts& p, int aspect, int imageW, int imageH) {
    if (aspect == kPrintStretchToPage) return PrintRect{0, 0, p.horzRes, p.vertRes};
    PrintInputs in{imageW, imageH, p.horzRes, p.vertRes, p.dpiX, p.dpiY, p.displayDpiX, p.displayDpiY};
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

inline bool Near(const unsigned char* px, COLORREF c) {
    return std::abs(px[0] - GetRValue(c)) <= kColourSlack && std::abs(px[1] - GetGValue(c)) <= kColourSlack &&
           std::abs(px[2] - GetBValue(c)) <= kColourSlack;
}
inline bool White(const unsigned char* px) { return px[0] >= kWhiteFrom && px[1] >= kWhiteFrom && px[2] >= kWhiteFrom; }

// A pattern as it is printed: its size and its areas, painted in order.
struct PrintedPattern {
    int w, h;
    const PatternArea* areas;
    size_t count;
};

// The area of the pattern that shows at (x, y) of the image, null outside it.
inline const PatternArea* AreaAt(const PrintedPattern& pattern, double x, double y) {
    if (x < 0 || y < 0 || x >= pattern.w || y >= pattern.h) return nullptr;
    const PatternArea* top = nullptr;
    for (const PatternArea* a = pattern.areas; a != pattern.areas + pattern.count; ++a)  // later areas cover earlier ones
        if (x >= a->rc.left && x < a->rc.right && y >= a->rc.top && y < a->rc.bottom) top = a;
    return top;
}

// The pattern fills box with its colours, and everything else on the page is white.
inline void ExpectPrintedPattern(const Page& page, const Box& box, const PrintedPattern& pattern) {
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
    const double sx = (box.right - box.left) / pattern.w, sy = (box.bottom - box.top) / pattern.h;
    const double mx = (kEdgeSlack + 1) / sx, my = (kEdgeSlack + 1) / sy;  // that distance in image pixels
    int wrong = 0, checked = 0;
    std::string first;
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x) {
            const double px = (x + 0.5 - box.left) / sx, py = (y + 0.5 - box.top) / sy;
            auto areaAt = [&](double ax, double ay) { return AreaAt(pattern, ax, ay); };
            const PatternArea* area = areaAt(px, py);
            if (!area || areaAt(px - mx, py) != area || areaAt(px + mx, py) != area || areaAt(px, py - my) != area ||
                areaAt(px, py + my) != area)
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
inline std::map<std::string, FILETIME> TestPdfs(const std::string& folder) {
    std::map<std::string, FILETIME> found;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\TEST*.pdf").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return found;
    do found[data.cFileName] = data.ftLastWriteTime;
    while (FindNextFileA(find, &data));
    FindClose(find);
    return found;
}

}  // namespace tessary_e2e
