// The Save command: each format of the formats table is written at once at the depth its row
// asks (the chosen depth with 16 taken as 24, or 24), except the 8-bit GIF, which the
// background job writes.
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
#include "image/SaveFile.h"
#include "image/SaveFormats.h"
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

// Writes the current image, prepared at the depth it is saved at, as format to the name the
// answer gives, and tells a failure once. True when the file was written.
bool WriteCurrentImageAs(HWND hwndMain, const SaveDialogAnswer& answer, const SaveFormat& format) {
    if (!PrepareCurrentImage(hwndMain)) return false;
    g_strSaveName = SavePath(answer.pathName, answer.fileName, format.type);
    const CurrentImageBytes image = CurrentImageForSave();
    const SaveWriteResult result = format.write(image.dib, image.size, g_strSaveName);
    format.tell(result, g_strSaveName, GetActiveWindow());
    if (result.Written()) g_bUnsaved = false;
    return result.Written();
}

// 24 bits, refused where the display or the chosen depth has fewer than 16.
bool SaveTrueColour(HWND hwndMain, HDC hdcDisplay, const SaveDialogAnswer& answer, const SaveFormat& format) {
    if (GetDeviceCaps(hdcDisplay, BITSPIXEL) < 16 || g_iColorDepth < 16) {
        ShowMessage(MessageOwner::MainWindow, kJpegDepthText, "Color Error", MB_OK, hwndMain);
        return false;
    }
    ApplyColorDepthCommand(hwndMain, IDM_DEPTH_24);
    if (g_iColorDepth != g_iLastDepth) RenderAtDepth(g_hdcImage2, g_hdcImage, g_iColorDepth);
    const bool written = WriteCurrentImageAs(hwndMain, answer, format);
    g_iLastDepth = g_iColorDepth;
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

// The chosen depth, 16 bits taken as 24 (4 and 8 bits keep the image's colour table). The
// unsaved mark is cleared only when the file was written.
bool SaveAtChosenDepth(HWND hwndMain, const SaveDialogAnswer& answer, const SaveFormat& format) {
    if (g_iColorDepth == 16) g_iColorDepth = 24;
    if (g_lpDib) RenderAtDepth(g_hdcImage2, g_hdcImage, g_iColorDepth);
    const bool written = WriteCurrentImageAs(hwndMain, answer, format);
    g_iLastDepth = g_iColorDepth;
    return written;
}

}  // namespace

SaveDialogAnswer RunSaveDialog() {
    const std::string filter = SaveFilter();
    CSaveFile dialog(FALSE, nullptr, "MyFile", OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     filter.c_str(), nullptr);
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
        // An index of no row (none the dialog gives) saves as the first type.
        const SaveFormat* format = FindSaveFormat(answer.filterIndex);
        if (!format) format = SaveFormatsBegin();
        const bool refused = format->depth == SaveDepthRule::Eight && g_iColorDepth < 8 &&
                             ShowMessage(MessageOwner::MainWindow, kGifDepthText, "", MB_OKCANCEL, hwndMain) == IDCANCEL;

        if (!g_bGifIdle) {
            ShowMessage(MessageOwner::MainWindow, kGifBusyText, "Busy", MB_OK, hwndMain);
        } else if (refused) {
            ShowMessage(MessageOwner::MainWindow, kTryAgainText, "Try Again", MB_OK, hwndMain);
        } else {
            switch (format->depth) {
            case SaveDepthRule::TrueColour: saved = SaveTrueColour(hwndMain, display, answer, *format); break;
            case SaveDepthRule::Eight: saved = SaveGif(hwndMain, answer); break;
            case SaveDepthRule::Chosen: saved = SaveAtChosenDepth(hwndMain, answer, *format); break;
            }
        }
        if (saved && remember) RememberSave(hwndMain, answer, format->type);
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
// palette on a palette display); empty when it could not be made.
CDibBlock EightBitCopy(const BITMAPINFO* picture) {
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
    return eight;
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
    const SaveFormat* format = FindSaveFormat(type);
    if (!format) format = SaveFormatsBegin();
    const std::string written = SavePath(path, title, format->type);
    SaveWriteResult result;
    if (format->depth == SaveDepthRule::Eight) {
        CDibBlock eight = EightBitCopy(picture);
        const auto* header = eight ? static_cast<const BITMAPINFO*>(DibLock(eight.Get())) : nullptr;
        // The encoder serves one file at a time: a GIF the user is saving in the background is
        // finished first.
        FinishGifJob();
        if (header) result = format->write(header, DibBlockSizeAt(header), written);
        else result.status = SaveWriteStatus::Unsupported;
    } else {
        result = format->write(picture, size, written);
    }
    format->tell(result, written, hwndMain);
    return result.Written() && PathTaken(WideOfUtf8(written));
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
