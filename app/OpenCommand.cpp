// The Open command: a BMP file becomes the current image, as if it had just been captured.
#include "base/Screen.h"
#include "app/OpenCommand.h"

#include "app/AppGlobals.h"
#include "app/MainDialog.h"
#include "app/SaveFileDialog.h"
#include "app/res/resource.h"
#include "base/Messages.h"
#include "framework/GdiOwners.h"
#include "image/Dib.h"
#include "image/Globals.h"
#include "image/SaveFile.h"

#include <memory>

const char kNoImageText[] = "oDIB->m_lpBI==NULL!";

namespace {
OpenDialogRunner s_runDialog = RunOpenDialog;
}  // namespace

bool RunOpenDialog(std::string* path) {
    CSaveFile dialog(TRUE, nullptr, "", OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kOpenFilter,
                     nullptr);
    if (dialog.DoModal() != IDOK) return false;
    *path = dialog.GetPathName();
    return true;
}

OpenDialogRunner SetOpenDialogRunner(OpenDialogRunner runner) {
    OpenDialogRunner previous = s_runDialog;
    s_runDialog = runner ? runner : RunOpenDialog;
    return previous;
}

void CMainDialog::OnOpen() { RunOpenCommand(m_hWnd); }

void RunOpenCommand(HWND hwndMain) {
    PlayClickSound();
    std::string path;
    if (!s_runDialog(&path)) return;

    std::unique_ptr<CDib> dib(new CDib);
    if (!dib->ReadAndValidate(path)) return;  // it has told the user why

    // The block must hold every byte its header describes before any drawing reads it.
    CDibBlock block(dib->LoadPacked(path));
    auto* info = static_cast<BITMAPINFO*>(DibLock(block.Get()));
    DWORD total = 0;
    if (!info || !DibTotalSizeChecked(&info->bmiHeader, &total) || total > DibBlockSize(block.Get())) {
        AfxMessageBox(kNoImageText);
        return;
    }
    const int width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;

    // One picture for a scratch DC and one for each of the three image DCs. The image DCs'
    // bitmaps are counted as the image core counts its own (it replaces them later); the
    // capture bitmap belongs to the capture driver, which deletes it uncounted.
    CBitmapOwner scratch(TrackedCompatibleBitmap(g_hdcScreen, width, height));
    CBitmapOwner forImage(TrackedCompatibleBitmap(g_hdcScreen, width, height));
    CBitmapOwner forImage2(TrackedCompatibleBitmap(g_hdcScreen, width, height));
    HBITMAP capture = CreateCompatibleBitmap(g_hdcScreen, width, height);
    CDcOwner scratchDc(TrackedCompatibleDC(g_hdcScreen));
    if (!scratch || !forImage || !forImage2 || !capture || !scratchDc) {
        if (capture) DeleteObject(capture);
        AfxMessageBox(kNoImageText);  // too large for the display's memory: nothing changes
        return;
    }
    {
        CSelectGuard inScratch(scratchDc.Get(), scratch.Get());
        SetStretchBltMode(scratchDc.Get(), COLORONCOLOR);
        StretchDIBits(scratchDc.Get(), 0, 0, width, height, 0, 0, width, height, DibBits(&info->bmiHeader), info,
                      DIB_RGB_COLORS, SRCCOPY);

        HGDIOBJ oldImage = SelectObject(g_hdcImage, forImage.Release());
        HGDIOBJ oldImage2 = SelectObject(g_hdcImage2, forImage2.Release());
        HGDIOBJ oldCapture = SelectObject(g_hdcCapture, capture);
        HWND hwndPane = GetDlgItem(hwndMain, IDC_PREVIEW);
        if (HDC pane = hwndPane ? GetDC(hwndPane) : nullptr) {
            BitBlt(pane, 0, 0, width, height, scratchDc.Get(), 0, 0, SRCCOPY);
            ReleaseDC(hwndPane, pane);
        }
        for (HDC hdc : {g_hdcImage, g_hdcImage2, g_hdcCapture})
            BitBlt(hdc, 0, 0, width, height, scratchDc.Get(), 0, 0, SRCCOPY);

        // The file's picture is now the capture: later depth changes and saves read it from
        // g_hbmCapture, which must not go on naming the bitmap deleted below.
        HBITMAP previousCapture = g_hbmCapture;
        g_hbmCapture = capture;
        for (HGDIOBJ old : {oldImage, oldImage2, oldCapture})
            if (old) DeleteTrackedObject(old);
        if (previousCapture && previousCapture != oldCapture) DeleteObject(previousCapture);
    }

    if (g_hDib) DibFree(g_hDib);
    g_hDib = block.Release();
    g_lpDib = info;
    SetCurrentFileHeader(&info->bmiHeader, total);
    g_rcCapture = RECT{0, 0, width, height};
    g_bHaveImage = true;
    g_bStartSplash = false;
    g_cxDraw = width;
    g_cyDraw = height;

    InvalidateScreen();
}
