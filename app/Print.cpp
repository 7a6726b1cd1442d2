// Printing the current image on one page: the Print Aspect dialog chooses the geometry, the
// system's Print dialog the printer.
#include "app/Print.h"

#include "app/MainDialog.h"
#include "app/res/resource.h"
#include "base/Messages.h"
#include "edit/EditWindow.h"
#include "framework/GdiOwners.h"
#include "framework/HandleOwners.h"
#include "image/Globals.h"

#include <commdlg.h>

namespace {

// The printer calls of the page, drawing the current image into dest.
class CPrinterPage : public PrintJobSteps {
public:
    CPrinterPage(HDC hdc, const BITMAPINFO* image, const PrintRect& dest) : m_hdc(hdc), m_image(image), m_dest(dest) {}

    int StartDoc() override {
        DOCINFOA info = {};
        info.cbSize = sizeof info;
        info.lpszDocName = "TEST";
        return ::StartDocA(m_hdc, &info);
    }
    int StartPage() override { return ::StartPage(m_hdc); }
    void DrawImage() override {
        const BITMAPINFOHEADER& header = m_image->bmiHeader;
        StretchDIBits(m_hdc, m_dest.x, m_dest.y, m_dest.width, m_dest.height, 0, 0, header.biWidth, header.biHeight,
                      DibBits(&header), m_image, DIB_RGB_COLORS, SRCCOPY);
    }
    int EndPage() override { return ::EndPage(m_hdc); }
    int EndDoc() override { return ::EndDoc(m_hdc); }
    int AbortDoc() override { return ::AbortDoc(m_hdc); }

private:
    HDC m_hdc;
    const BITMAPINFO* m_image;
    PrintRect m_dest;
};

}  // namespace

CPrintAspectDlg::CPrintAspectDlg(HWND hwndOwner) : CDialog(IDD_PRINT_ASPECT, hwndOwner) {}

bool CPrintAspectDlg::OnCommand(WORD nID, WORD nCode, HWND hwndControl) {
    switch (nID) {
    case IDOK:  // "Stretch Best Fit ", and Enter
        m_nAspect = kPrintBestFit;
        EndDialog(IDOK);
        return true;
    case IDC_STRETCH_TO_PAGE:
        m_nAspect = kPrintStretchToPage;
        EndDialog(IDOK);
        return true;
    default:
        return CDialog::OnCommand(nID, nCode, hwndControl);
    }
}

// "Original Size", Escape and the close box.
void CPrintAspectDlg::OnCancel() {
    if (m_nAspect != kPrintStretchToPage) m_nAspect = kPrintOriginalSize;
    EndDialog(IDCANCEL);
}

static_assert(kCapHorzRes == HORZRES && kCapVertRes == VERTRES && kCapLogPixelsX == LOGPIXELSX &&
                  kCapLogPixelsY == LOGPIXELSY,
              "the geometry's capability numbers are the platform's");

bool ReadPrintInputs(HDC hdcPrinter, const BITMAPINFOHEADER& image, PrintInputs* in) {
    CDcOwner display = CDcOwner::Display();
    if (!hdcPrinter || !display) return false;
    *in = GatherPrintInputs(image.biWidth, image.biHeight, [&](int cap) { return GetDeviceCaps(hdcPrinter, cap); },
                            [&](int cap) { return GetDeviceCaps(display, cap); });
    return PrintInputsUsable(*in);
}

void CMainDialog::OnPrint(HWND hwndFrom) {
    // The dialogs of a print belong to the window it came from, so the other windows stay
    // usable: a second request from any of them while this one runs is refused.
    if (m_bPrinting) {
        MessageBeep(MB_OK);
        return;
    }
    PlayClickSound();
    // Only a window of this thread (an edit window) can own the dialogs.
    const bool fromOurs = hwndFrom && IsWindow(hwndFrom) && GetWindowThreadProcessId(hwndFrom, nullptr) == GetCurrentThreadId();
    const HWND owner = fromOurs ? hwndFrom : m_hWnd;
    // An edit window prints what it shows, as its Save would write it: its crops, drawings and
    // pixelated areas included, never the main window's picture beneath them. It is taken now,
    // when the user asked, and the page is printed from this copy of it. The main window's own
    // picture is read only when its dialogs are done: a capture by hot key may replace it while
    // they are up, and the block that capture let go holds no picture.
    CDibBlock own;
    const BITMAPINFO* image = nullptr;
    if (fromOurs && owner != m_hWnd) {
        own = EditWindowPicture(owner);
        if (!own) {
            MessageBeep(MB_OK);
            return;
        }
        image = static_cast<const BITMAPINFO*>(DibLock(own.Get()));  // unlocked when the print ends
    } else if (!g_bHaveImage) {
        ShowMessage(MessageOwner::MainWindow, "Nothing To Print! Capture A Screen First.", "Error", MB_OK, m_hWnd);
        return;
    }
    m_bPrinting = true;
    CPrintAspectDlg aspect(owner);
    m_bPrintFit = aspect.DoModal() == IDOK;
    m_nPrintAspect = aspect.m_nAspect;
    // The main window stays usable while an edit window's dialogs are open: when the program
    // has been quit meanwhile, its quit ended the dialog, and nothing is printed.
    MSG quit;
    const bool ended = !IsWindow(owner) || !IsWindow(m_hWnd) || PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
    const bool printed = ended || PrintImage(owner, image);
    if (own) DibUnlock(own.Get());
    m_bPrinting = false;
    if (ended) return;
    if (!printed) MessageBeep(MB_OK);
}

bool CMainDialog::PrintImage(HWND hwndOwner, const BITMAPINFO* image) {
    // The Print dialog's answer, copies and page range are not used: only its printer DC.
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = hwndOwner;
    pd.Flags = PD_RETURNDC;
    PrintDlgA(&pd);
    // The device settings that the dialog made are the caller's to free.
    const CGlobalOwner devMode(pd.hDevMode), devNames(pd.hDevNames);
    CDcOwner printer(pd.hDC);
    if (!printer) return false;

    SetStretchBltMode(printer, COLORONCOLOR);
    PrintInputs in{};
    if (!image) image = g_lpDib;  // the current image, as it is now
    if (!image || !ReadPrintInputs(printer, image->bmiHeader, &in)) return false;
    CPrinterPage page(printer, image, PrintDestination(in, m_bPrintFit, m_nPrintAspect));
    return RunPrintJob(page);  // the printer DC goes after the document has ended or been aborted
}
