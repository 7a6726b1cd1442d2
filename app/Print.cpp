// Printing the current image on one page: the Print Aspect dialog chooses the geometry, the
// system's Print dialog the printer.
#include "app/Print.h"

#include "app/MainDialog.h"
#include "app/res/resource.h"
#include "base/Messages.h"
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

CPrintAspectDlg::CPrintAspectDlg() : CDialog(IDD_PRINT_ASPECT) {}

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

PrintInputs ReadPrintInputs(HDC hdcPrinter, const BITMAPINFOHEADER& image) {
    CDcOwner display = CDcOwner::Display();
    PrintInputs in{};
    in.imageWidth = image.biWidth;
    in.imageHeight = image.biHeight;
    in.pageWidth = GetDeviceCaps(hdcPrinter, HORZRES);
    in.pageHeight = GetDeviceCaps(hdcPrinter, VERTRES);
    in.printerDpiX = GetDeviceCaps(hdcPrinter, LOGPIXELSX);
    in.printerDpiY = GetDeviceCaps(hdcPrinter, LOGPIXELSY);
    in.displayDpiX = GetDeviceCaps(display, LOGPIXELSX);
    in.displayDpiY = GetDeviceCaps(display, LOGPIXELSY);
    return in;
}

void CMainDialog::OnPrint() {
    PlayClickSound();
    if (!g_bHaveImage) {
        ShowMessage(MessageOwner::MainWindow, "Nothing To Print! Capture A Screen First.", "Error", MB_OK, m_hWnd);
        return;
    }
    CPrintAspectDlg aspect;
    m_bPrintFit = aspect.DoModal() == IDOK;
    m_nPrintAspect = aspect.m_nAspect;
    if (!PrintImage()) MessageBeep(MB_OK);
}

bool CMainDialog::PrintImage() {
    // The Print dialog's answer, copies and page range are not used: only its printer DC.
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = m_hWnd;
    pd.Flags = PD_RETURNDC;
    PrintDlgA(&pd);
    // The device settings that the dialog made are the caller's to free.
    const CGlobalOwner devMode(pd.hDevMode), devNames(pd.hDevNames);
    CDcOwner printer(pd.hDC);
    if (!printer) return false;

    SetStretchBltMode(printer, COLORONCOLOR);
    const PrintInputs in = ReadPrintInputs(printer, g_lpDib->bmiHeader);
    CPrinterPage page(printer, g_lpDib, PrintDestination(in, m_bPrintFit, m_nPrintAspect));
    return RunPrintJob(page);  // the printer DC goes after the document has ended or been aborted
}
