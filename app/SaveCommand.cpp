// The Save command: BMP, JPEG and PNG are written at once, GIF by the background job. Each
// format is written at the depth it needs: BMP and PNG at the chosen depth (16 taken as 24),
// JPEG at 24, GIF at 8.
#include "base/Screen.h"
#include "app/SaveCommand.h"

#include "app/AppGlobals.h"
#include "app/ColorDepth.h"
#include "app/GifJob.h"
#include "app/QuickSaveName.h"
#include "app/SaveFileDialog.h"
#include "app/SaveState.h"
#include "app/SettingsStore.h"
#include "app/res/resource.h"
#include "base/ClickSound.h"
#include "base/ExclusiveFile.h"
#include "base/Messages.h"
#include "base/Utf8Path.h"
#include "framework/GdiOwners.h"
#include "image/BmpFile.h"
#include "image/DibPalette.h"
#include "image/Gif.h"
#include "image/CurrentImage.h"
#include "image/Globals.h"
#include "image/Jpeg.h"
#include "image/Png.h"
#include "image/SaveFile.h"
#include "image/ScreenConvert.h"

#include <shlobj.h>

const char kNothingToSaveText[] = "Nothing To Save!! Capture A Screen First!!";
const char kGifDepthText[] = "Color depth must be 8 bits for GIF.";
const char kTryAgainText[] = "Please try your save again as a bitmap.";
const char kGifBusyText[] =
    "The GIF compressor is still busy with your last GIF save!\nPlease wait a few seconds and try your save again";
const char kQuickSaveNoFolderText[] = "There is no folder to save in: save once with Save File to choose one.";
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

// The BMP writer tells nothing: the boxes of a BMP save are the command's. True when the
// picture was written.
bool WriteBmpTellingUser(const std::string& path) {
    ExclusiveFile file;
    const CurrentImageBytes image = CurrentImageForSave();
    const BmpWriteResult result = WriteBmpDib(file, path, *image.fileHeader, image.dib, image.size);
    if (result == BmpWriteResult::CreateFailed) {
        ShowMessage(MessageOwner::App, SaveCreateFailedText(path).c_str(), "", MB_OK);
        return false;
    }
    if (!image.dib) ShowMessage(MessageOwner::MainWindow, kNoImageToWriteText, "", MB_OK);
    if (result == BmpWriteResult::WriteFailed)
        ShowMessage(MessageOwner::App, SaveWriteFailedText(path).c_str(), "", MB_OK);
    return result == BmpWriteResult::Written;
}

bool SaveJpeg(HWND hwndMain, HDC hdcDisplay, const SaveDialogAnswer& answer) {
    if (GetDeviceCaps(hdcDisplay, BITSPIXEL) < 16 || g_iColorDepth < 16) {
        ShowMessage(MessageOwner::MainWindow, kJpegDepthText, "Color Error", MB_OK, hwndMain);
        return false;
    }
    ApplyColorDepthCommand(hwndMain, IDM_DEPTH_24);
    if (g_iColorDepth != g_iLastDepth) RenderAtDepth(g_hdcImage2, g_hdcImage, g_iColorDepth);
    if (!PrepareCurrentImage(hwndMain)) return false;
    g_strSaveName = SavePath(answer.pathName, answer.fileName, SAVE_JPEG);
    const bool written = WriteJpegFile(g_strSaveName.c_str());
    g_iLastDepth = g_iColorDepth;
    if (written) g_bUnsaved = false;
    return written;
}

// The folder and type of a save the user chose in the dialog, offered first next time.
void RememberSave(HWND hwndMain, const SaveDialogAnswer& answer, int type) {
    Settings& settings = CurrentSettings();
    const std::wstring folder = FolderOfPath(WideOfUtf8(answer.pathName));
    if (folder.empty() || (settings.saveFolder == folder && settings.saveType == type)) return;
    settings.saveFolder = folder;
    settings.saveType = type;
    StoreSettings(hwndMain);
}

// True when the job was started. The image counts as saved from here; should the job fail, its
// end puts the unsaved mark back (GifJob.h).
bool SaveGif(HWND hwndMain, const SaveDialogAnswer& answer) {
    g_strSaveName = SavePath(answer.pathName, answer.fileName, SAVE_GIF);
    g_bGifBusy = true;
    ApplyColorDepthCommand(hwndMain, IDM_DEPTH_8);
    g_iColorDepth = 8;
    if (!PrepareCurrentImage(hwndMain)) {
        g_bGifBusy = false;
        return false;
    }
    const bool started = StartGifJob(hwndMain);
    InvalidateScreen();
    if (started) g_bUnsaved = false;
    g_iLastDepth = g_iColorDepth;
    return started;
}

// The saves below clear the unsaved mark only when the file was written.
bool SaveBmp(HWND hwndMain, const SaveDialogAnswer& answer) {
    if (g_iColorDepth == 16) g_iColorDepth = 24;
    if (g_lpDib) RenderAtDepth(g_hdcImage2, g_hdcImage, g_iColorDepth);
    if (!PrepareCurrentImage(hwndMain)) return false;
    g_strSaveName = SavePath(answer.pathName, answer.fileName, SAVE_BMP);
    const bool written = WriteBmpTellingUser(g_strSaveName);
    if (written) g_bUnsaved = false;
    g_iLastDepth = g_iColorDepth;
    return written;
}

// As BMP: the chosen depth, 4 and 8 bits as palette PNGs with the image's colour table.
bool SavePng(HWND hwndMain, const SaveDialogAnswer& answer) {
    if (g_iColorDepth == 16) g_iColorDepth = 24;
    if (g_lpDib) RenderAtDepth(g_hdcImage2, g_hdcImage, g_iColorDepth);
    if (!PrepareCurrentImage(hwndMain)) return false;
    g_strSaveName = SavePath(answer.pathName, answer.fileName, SAVE_PNG);
    const CurrentImageBytes image = CurrentImageForSave();
    const BITMAPINFOHEADER* dib = image.dib ? &image.dib->bmiHeader : nullptr;
    const bool written = WritePngDib(dib, dib ? DibBlockSizeAt(dib) : 0, g_strSaveName);
    if (written) g_bUnsaved = false;
    g_iLastDepth = g_iColorDepth;
    return written;
}

}  // namespace

SaveDialogAnswer RunSaveDialog() {
    CSaveFile dialog(FALSE, nullptr, "MyFile", OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     kSaveFilter, nullptr);
    // Where and as what the user saved last time; with nothing stored, the platform's folder
    // and the first type.
    const Settings& settings = CurrentSettings();
    dialog.SetInitialFolder(Utf8OfWide(settings.saveFolder));
    dialog.SetFilterIndex(settings.saveType);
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

namespace {

// The save of an answer, from the dialog or made by the quick save: each type's checks and
// messages, then the file. remember: the folder and type are offered first next time. True when
// the file was written (a GIF: when the job that writes it was started).
bool SaveAnswered(HWND hwndMain, const SaveDialogAnswer& answer, bool remember) {
    // A job that has ended but whose end is not handled yet is told first: its failure puts the
    // unsaved mark back, which must come before this save's own.
    if (g_bGifIdle) ReportFinishedGifJob();
    CDcOwner display = CDcOwner::Display();
    bool saved = false;
    if (answer.result == IDOK) {
        int type = answer.filterIndex;
        if (type == SAVE_GIF && g_iColorDepth < 8 &&
            ShowMessage(MessageOwner::MainWindow, kGifDepthText, "", MB_OKCANCEL, hwndMain) == IDCANCEL)
            type = kGifRefused;

        if (!g_bGifIdle) {
            ShowMessage(MessageOwner::MainWindow, kGifBusyText, "Busy", MB_OK, hwndMain);
        } else if (type == SAVE_JPEG) {
            saved = SaveJpeg(hwndMain, display, answer);
        } else if (type == SAVE_GIF) {
            saved = SaveGif(hwndMain, answer);
        } else if (type == SAVE_PNG) {
            saved = SavePng(hwndMain, answer);
        } else if (type == kGifRefused) {
            ShowMessage(MessageOwner::MainWindow, kTryAgainText, "Try Again", MB_OK, hwndMain);
        } else {
            saved = SaveBmp(hwndMain, answer);
            type = SAVE_BMP;
        }
        if (saved && remember) RememberSave(hwndMain, answer, type);
    } else {
        // A cancelled dialog counts as saved: the exit prompt does not ask again. A save that
        // was refused or failed does not: the picture is on no disk.
        g_bUnsaved = false;
    }

    display.Reset();
    for (HWND hwnd : g_hwndEdit)
        if (hwnd && IsWindow(hwnd)) PostMessageA(hwnd, WM_PAINT, 0, 0);
    InvalidateScreen();
    return saved;
}

// The user's Pictures folder, made when it is not there yet; empty when the system has none.
std::wstring PicturesFolder() {
    wchar_t folder[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return std::wstring();
    return folder;
}

// A file or folder of that name is there (a path beyond the classic limit asked in its long form).
bool PathTaken(const std::wstring& path) {
    const WideText wide = WidePathForOpen(Utf8OfWide(path));
    return !wide.empty() && GetFileAttributesW(wide.data()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderThere(const std::wstring& folder) {
    const WideText wide = WidePathForOpen(Utf8OfWide(folder));
    const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.data());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void MarkGifSaveFailed() { g_bUnsaved = true; }

void RunSaveCommand(HWND hwndMain) {
    PlayClickSound();
    if (!g_bHaveImage) {
        ShowMessage(MessageOwner::MainWindow, kNothingToSaveText, "Error", MB_OK, hwndMain);
        return;
    }
    SaveAnswered(hwndMain, s_runDialog(), true);
}

namespace {

// As the GIF save has it: the picture at 8 bits in the display's colours (through the system
// palette on a palette display), written at once. The encoder serves one file at a time: a
// GIF the user is saving in the background is finished first.
bool WriteGifPicture(const BITMAPINFO* picture, const std::string& path) {
    const LONG cx = picture->bmiHeader.biWidth;
    const LONG cy = picture->bmiHeader.biHeight < 0 ? -picture->bmiHeader.biHeight : picture->bmiHeader.biHeight;
    CBitmapOwner bitmap = CompatibleBitmap(g_hdcScreen, cx, cy);
    CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
    CPaletteOwner systemCopy;
    if (g_bPaletteDevice) systemCopy = CreateSystemPaletteCopy();
    CDibBlock eight;
    if (bitmap && work) {
        CSelectGuard inWork(work.Get(), bitmap.Get());
        CPaletteGuard palette(work.Get(), systemCopy.Get(), FALSE);
        if (systemCopy) palette.Realize();
        StretchDIBits(work.Get(), 0, 0, cx, cy, 0, 0, cx, cy, DibBits(&picture->bmiHeader), picture, DIB_RGB_COLORS,
                      SRCCOPY);
        eight = ConvertDcToBlock(work.Get(), 8);
    }
    GifJobData data;
    const auto* header = eight ? static_cast<const BITMAPINFOHEADER*>(DibLock(eight.Get())) : nullptr;
    if (!header || !TakeGifJobData(header, path, &data)) {
        ShowMessage(MessageOwner::App, SaveWriteFailedText(path).c_str(), "", MB_OK);
        return false;
    }
    eight.Reset();
    FinishGifJob();
    const int result = WriteGifJob(data);
    if (result == GIF_RESULT_OK) return true;
    const std::string text = result == GIF_RESULT_CREATE_FAILED ? SaveCreateFailedText(path) : SaveWriteFailedText(path);
    ShowMessage(MessageOwner::App, text.c_str(), "", MB_OK);
    return false;
}

}  // namespace

bool SavePictureAs(HWND hwndMain, const BITMAPINFO* picture, DWORD size, const std::string& path, int type) {
    if (!picture) {
        ShowMessage(MessageOwner::MainWindow, kNothingToSaveText, "Error", MB_OK, hwndMain);
        return false;
    }
    // The name Save writes: the path's title with the type's own extension.
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t dot = path.find_last_of('.');
    std::string title = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) title.resize(title.size() - (path.size() - dot));
    if (title.empty()) {
        ShowMessage(MessageOwner::App, SaveCreateFailedText(path).c_str(), "", MB_OK);
        return false;
    }
    const std::string written = SavePath(path, title, type);
    const BITMAPINFOHEADER* dib = &picture->bmiHeader;
    bool ok = false;
    switch (type) {
    case SAVE_JPEG: ok = WriteJpegDib(dib, size, written.c_str(), hwndMain); break;
    case SAVE_PNG: ok = WritePngDib(dib, size, written); break;
    case SAVE_GIF: ok = WriteGifPicture(picture, written); break;
    default: {
        BITMAPFILEHEADER fileHeader;
        MakeFileHeader(dib, size, &fileHeader);
        ExclusiveFile file;
        const BmpWriteResult result = WriteBmpDib(file, written, fileHeader, picture, size);
        if (result == BmpWriteResult::CreateFailed) ShowMessage(MessageOwner::App, SaveCreateFailedText(written).c_str(), "", MB_OK);
        if (result == BmpWriteResult::WriteFailed) ShowMessage(MessageOwner::App, SaveWriteFailedText(written).c_str(), "", MB_OK);
        ok = result == BmpWriteResult::Written;
        break;
    }
    }
    return ok && PathTaken(WideOfUtf8(written));
}

std::wstring RunQuickSave(HWND hwndMain, bool* pWrittenLater) {
    if (pWrittenLater) *pWrittenLater = false;
    if (!g_bHaveImage) {
        ShowMessage(MessageOwner::MainWindow, kNothingToSaveText, "Error", MB_OK, hwndMain);
        return std::wstring();
    }
    const Settings& settings = CurrentSettings();
    const bool bStored = !settings.saveFolder.empty();
    // The last Save's folder while it is there; a folder that has gone since (removed, on a
    // disk taken away) gives the Pictures folder, in the last Save's type still.
    const std::wstring folder = bStored && FolderThere(settings.saveFolder) ? settings.saveFolder : PicturesFolder();
    const int type = bStored ? settings.saveType : SAVE_PNG;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const ClockTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    std::wstring title;
    const std::wstring path = folder.empty() ? std::wstring() : QuickSavePath(folder, time, type, PathTaken, &title);
    SaveDialogAnswer answer;
    answer.result = IDOK;
    answer.pathName = Utf8OfWide(path);
    answer.fileName = Utf8OfWide(title);
    answer.filterIndex = type;
    if (answer.pathName.empty() || answer.fileName.empty()) {
        ShowMessage(MessageOwner::MainWindow, kQuickSaveNoFolderText, "Error", MB_OK, hwndMain);
        return std::wstring();
    }
    if (!SaveAnswered(hwndMain, answer, false)) return std::wstring();
    if (type == SAVE_GIF && pWrittenLater) *pWrittenLater = true;
    return path;
}
