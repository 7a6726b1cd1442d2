// The Open command: a BMP or PNG file becomes the current image, as if it had just been captured.
#include "base/Screen.h"
#include "app/OpenCommand.h"

#include "app/AppGlobals.h"
#include "app/SaveFileDialog.h"
#include "app/SettingsStore.h"
#include "app/res/resource.h"
#include "base/ClickSound.h"
#include "base/Messages.h"
#include "framework/Dialog.h"
#include "framework/GdiOwners.h"
#include "image/BmpOpen.h"
#include "image/Dib.h"
#include "image/CurrentImage.h"
#include "image/PngOpen.h"
#include "image/Globals.h"
#include "image/SaveFile.h"

#include <utility>

namespace {
OpenDialogRunner s_runDialog = RunOpenDialog;
}  // namespace

bool RunOpenDialog(std::string* path) {
    CSaveFile dialog(TRUE, nullptr, "", OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kOpenFilter,
                     nullptr);
    dialog.SetInitialFolder(Utf8OfWide(CurrentSettings().openFolder));
    if (dialog.DoModal() != IDOK) return false;
    *path = dialog.GetPathName();
    // Offered first next time, by the Open button and the edit windows' Open alike.
    const std::wstring folder = FolderOfPath(WideOfUtf8(*path));
    if (!folder.empty() && folder != CurrentSettings().openFolder) {
        CurrentSettings().openFolder = folder;
        StoreSettings(nullptr);
    }
    return true;
}

OpenDialogRunner SetOpenDialogRunner(OpenDialogRunner runner) {
    OpenDialogRunner previous = s_runDialog;
    s_runDialog = runner ? runner : RunOpenDialog;
    return previous;
}

bool ChooseBmpFile(std::string* path) { return s_runDialog(path); }

void RunOpenCommand(HWND hwndMain) {
    PlayClickSound();
    std::string path;
    if (!ChooseBmpFile(&path)) return;

    CDibBlock block = OpenImageFile(path);
    if (!block) return;  // the user has been told why
    auto* info = static_cast<BITMAPINFO*>(DibLock(block.Get()));
    const DWORD total = DibTotalSize(&info->bmiHeader);
    const int width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;

    // One picture for each of the three image DCs, made before anything changes, so that a
    // picture too large for the memory left changes nothing. No fourth one: the file is drawn
    // into the capture's picture in a scratch DC, and the others are copied from it, so that
    // Open needs no more memory than a capture of the same size.
    CBitmapOwner forImage = CompatibleBitmap(g_hdcScreen, width, height);
    CBitmapOwner forImage2 = CompatibleBitmap(g_hdcScreen, width, height);
    CBitmapOwner forCapture = CompatibleBitmap(g_hdcScreen, width, height);
    CDcOwner scratchDc = CDcOwner::CompatibleWith(g_hdcScreen);
    if (!forImage || !forImage2 || !forCapture || !scratchDc) {
        DibUnlock(block.Get());
        AfxMessageBox(kPictureTooLargeText);
        return;
    }
    {
        CSelectGuard inScratch(scratchDc.Get(), forCapture.Get());
        SetStretchBltMode(scratchDc.Get(), COLORONCOLOR);
        StretchDIBits(scratchDc.Get(), 0, 0, width, height, 0, 0, width, height, DibBits(&info->bmiHeader), info,
                      DIB_RGB_COLORS, SRCCOPY);

        // The file's picture becomes the capture too: later depth changes and saves read it
        // from the capture bitmap. Each slot deletes the bitmap it held.
        g_hdcImage.Put(std::move(forImage));
        g_hdcImage2.Put(std::move(forImage2));
        HWND hwndPane = GetDlgItem(hwndMain, IDC_PREVIEW);
        if (hwndPane) {
            CWindowDcOwner pane(hwndPane, CWindowDcOwner::Client);
            BitBlt(pane, 0, 0, width, height, scratchDc.Get(), 0, 0, SRCCOPY);
        }
        for (HDC hdc : {g_hdcImage.Get(), g_hdcImage2.Get()})
            BitBlt(hdc, 0, 0, width, height, scratchDc.Get(), 0, 0, SRCCOPY);
    }
    g_hdcCapture.Put(std::move(forCapture));  // out of the scratch DC now

    SetCurrentImage(block.Release(), info);
    SetCurrentFileHeader(&info->bmiHeader, total);
    SetCaptureRect(RECT{0, 0, width, height});
    g_bHaveImage = true;
    g_bStartSplash = false;
    g_cxDraw = width;
    g_cyDraw = height;

    InvalidateScreen();
}
