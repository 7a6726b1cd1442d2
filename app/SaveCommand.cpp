// The Save command: BMP, JPEG and PNG are written at once, GIF by the background job. Each
// format is written at the depth it needs: BMP and PNG at the chosen depth (16 taken as 24),
// JPEG at 24, GIF at 8.
#include "base/Screen.h"
#include "app/SaveCommand.h"

#include "app/AppGlobals.h"
#include "app/ColorDepth.h"
#include "app/GifJob.h"
#include "app/SaveFileDialog.h"
#include "app/SaveState.h"
#include "app/res/resource.h"
#include "base/ClickSound.h"
#include "base/ExclusiveFile.h"
#include "base/Messages.h"
#include "framework/GdiOwners.h"
#include "image/BmpFile.h"
#include "image/CurrentImage.h"
#include "image/Globals.h"
#include "image/Jpeg.h"
#include "image/Png.h"
#include "image/SaveFile.h"
#include "image/ScreenConvert.h"

const char kNothingToSaveText[] = "Nothing To Save!! Capture A Screen First!!";
const char kGifDepthText[] = "Color depth must be 8 bits for GIF.";
const char kTryAgainText[] = "Please try your save again as a bitmap.";
const char kGifBusyText[] =
    "The GIF compressor is still busy with your last GIF save!\nPlease wait a few seconds and try your save again";
const char kJpegDepthText[] =
    "Color depth must be  at least 16 bit for JPG!\n\n     The image must be saved as a BMP";

namespace {

// The type a refused GIF save goes on with: only the "Try Again" box.
const int kGifRefused = 10;

SaveDialogRunner s_runDialog = RunSaveDialog;

// The current image at the chosen depth, in g_lpDib with g_bmfHeader and g_dwDibSize to match.
// False when the preparation failed fatally: a picture's memory could not be made, and the
// main window is destroyed, which ends the program.
bool PrepareCurrentImage(HWND hwndMain) {
    if (!g_lpDib) return true;  // a missing image is reported by the save itself
    const int width = g_lpDib->bmiHeader.biWidth, height = g_lpDib->bmiHeader.biHeight;
    if (!PrepareSaveDepth(g_hdcCapture, width, height)) {
        DestroyWindow(hwndMain);
        return false;
    }
    UseLatestConversion();
    return true;
}

// The BMP writer tells nothing: the boxes of a BMP save are the command's.
void WriteBmpTellingUser(const std::string& path) {
    ExclusiveFile file;
    const CurrentImageBytes image = CurrentImageForSave();
    const BmpWriteResult result = WriteBmpDib(file, path, *image.fileHeader, image.dib, image.size);
    if (result == BmpWriteResult::CreateFailed) {
        ShowMessage(MessageOwner::App, SaveCreateFailedText(path).c_str(), "", MB_OK);
        return;
    }
    if (!image.dib) ShowMessage(MessageOwner::MainWindow, kNoImageToWriteText, "", MB_OK);
    if (result == BmpWriteResult::WriteFailed)
        ShowMessage(MessageOwner::App, SaveWriteFailedText(path).c_str(), "", MB_OK);
}

void SaveJpeg(HWND hwndMain, HDC hdcDisplay, const SaveDialogAnswer& answer) {
    if (GetDeviceCaps(hdcDisplay, BITSPIXEL) < 16 || g_iColorDepth < 16) {
        ShowMessage(MessageOwner::MainWindow, kJpegDepthText, "Color Error", MB_OK, hwndMain);
        return;
    }
    ApplyColorDepthCommand(hwndMain, IDM_DEPTH_24);
    if (g_iColorDepth != g_iLastDepth) RenderAtDepth(g_hdcImage2, g_hdcImage, g_iColorDepth);
    if (!PrepareCurrentImage(hwndMain)) return;
    g_strSaveName = SavePath(answer.pathName, answer.fileName, SAVE_JPEG);
    WriteJpegFile(g_strSaveName.c_str());
    g_iLastDepth = g_iColorDepth;
    g_bUnsaved = false;
}

void SaveGif(HWND hwndMain, const SaveDialogAnswer& answer) {
    g_strSaveName = SavePath(answer.pathName, answer.fileName, SAVE_GIF);
    g_bGifBusy = true;
    ApplyColorDepthCommand(hwndMain, IDM_DEPTH_8);
    g_iColorDepth = 8;
    if (!PrepareCurrentImage(hwndMain)) {
        g_bGifBusy = false;
        return;
    }
    StartGifJob(hwndMain);
    InvalidateScreen();
    g_bUnsaved = false;
    g_iLastDepth = g_iColorDepth;
}

void SaveBmp(HWND hwndMain, const SaveDialogAnswer& answer) {
    if (g_iColorDepth == 16) g_iColorDepth = 24;
    if (g_lpDib) RenderAtDepth(g_hdcImage2, g_hdcImage, g_iColorDepth);
    if (!PrepareCurrentImage(hwndMain)) return;
    g_strSaveName = SavePath(answer.pathName, answer.fileName, SAVE_BMP);
    WriteBmpTellingUser(g_strSaveName);
    g_bUnsaved = false;
    g_iLastDepth = g_iColorDepth;
}

// As BMP: the chosen depth, 4 and 8 bits as palette PNGs with the image's colour table.
void SavePng(HWND hwndMain, const SaveDialogAnswer& answer) {
    if (g_iColorDepth == 16) g_iColorDepth = 24;
    if (g_lpDib) RenderAtDepth(g_hdcImage2, g_hdcImage, g_iColorDepth);
    if (!PrepareCurrentImage(hwndMain)) return;
    g_strSaveName = SavePath(answer.pathName, answer.fileName, SAVE_PNG);
    const CurrentImageBytes image = CurrentImageForSave();
    const BITMAPINFOHEADER* dib = image.dib ? &image.dib->bmiHeader : nullptr;
    WritePngDib(dib, dib ? DibBlockSizeAt(dib) : 0, g_strSaveName);
    g_bUnsaved = false;
    g_iLastDepth = g_iColorDepth;
}

}  // namespace

SaveDialogAnswer RunSaveDialog() {
    CSaveFile dialog(FALSE, nullptr, "MyFile", OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     kSaveFilter, nullptr);
    SaveDialogAnswer answer;
    answer.result = dialog.DoModal();
    answer.pathName = dialog.GetPathName();
    answer.fileName = dialog.GetFileName();
    answer.filterIndex = dialog.GetFilterIndex();
    return answer;
}

SaveDialogRunner SetSaveDialogRunner(SaveDialogRunner runner) {
    SaveDialogRunner previous = s_runDialog;
    s_runDialog = runner ? runner : RunSaveDialog;
    return previous;
}

void RunSaveCommand(HWND hwndMain) {
    PlayClickSound();
    if (!g_bHaveImage) {
        ShowMessage(MessageOwner::MainWindow, kNothingToSaveText, "Error", MB_OK, hwndMain);
        return;
    }

    CDcOwner display = CDcOwner::Display();
    const SaveDialogAnswer answer = s_runDialog();
    if (answer.result == IDOK) {
        int type = answer.filterIndex;
        if (type == SAVE_GIF && g_iColorDepth < 8 &&
            ShowMessage(MessageOwner::MainWindow, kGifDepthText, "", MB_OKCANCEL, hwndMain) == IDCANCEL)
            type = kGifRefused;

        if (!g_bGifIdle) {
            ShowMessage(MessageOwner::MainWindow, kGifBusyText, "Busy", MB_OK, hwndMain);
        } else if (type == SAVE_JPEG) {
            SaveJpeg(hwndMain, display, answer);
        } else if (type == SAVE_GIF) {
            SaveGif(hwndMain, answer);
        } else if (type == SAVE_PNG) {
            SavePng(hwndMain, answer);
        } else if (type == kGifRefused) {
            ShowMessage(MessageOwner::MainWindow, kTryAgainText, "Try Again", MB_OK, hwndMain);
        } else {
            SaveBmp(hwndMain, answer);
        }
    }

    // Whatever the answer, the image counts as saved: the exit prompt does not ask again.
    display.Reset();
    g_bUnsaved = false;
    for (HWND hwnd : g_hwndEdit)
        if (hwnd && IsWindow(hwnd)) PostMessageA(hwnd, WM_PAINT, 0, 0);
    InvalidateScreen();
}
