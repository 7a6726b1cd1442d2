// The Print Aspect dialog, which asks for the page geometry before the system's Print dialog
// asks for the printer. The Print command itself is the main dialog's (Print.cpp).
#pragma once

#include "app/PrintRules.h"
#include "framework/Dialog.h"

class CPrintAspectDlg : public CDialog {
public:
    // Owned by hwndOwner, the window the print was asked from.
    explicit CPrintAspectDlg(HWND hwndOwner);

    // The chosen mode (PrintAspect): every way of closing the dialog chooses one.
    int m_nAspect = kPrintOriginalSize;

protected:
    bool OnCommand(WORD nID, WORD nCode, HWND hwndControl) override;
    void OnCancel() override;
};

// The geometry's inputs for the current image on a printer DC; the display's resolution from
// a display DC of its own. False when either DC is missing or answers a resolution of 0, or
// the image is empty: the geometry cannot be computed.
bool ReadPrintInputs(HDC hdcPrinter, const BITMAPINFOHEADER& image, PrintInputs* in);
