// The Save command of the main window, as a free function on the main window's handle so that
// the exit prompt, the Save File button and the tests run the same code.
#pragma once

#include "base/wintypes.h"

#include <string>

// What the save dialog answered.
struct SaveDialogAnswer {
    INT_PTR result = IDCANCEL;  // IDOK when the user chose a file
    std::string pathName;       // the dialog's full path
    std::string fileName;       // the dialog's file title (the name without its folder)
    int filterIndex = 1;        // the chosen type: 1 BMP, 2 JPEG, 3 GIF, 4 PNG
};

// Runs the save dialog (initial name "MyFile", the four types).
SaveDialogAnswer RunSaveDialog();

// For tests: replaces the save dialog (null restores it). Returns the previous one.
using SaveDialogRunner = SaveDialogAnswer (*)();
SaveDialogRunner SetSaveDialogRunner(SaveDialogRunner runner);

// The Save command: asks for a name and type and writes the current image as BMP or JPEG at
// once, or as GIF through the background job. Message boxes are owned by hwndMain. The image
// counts as saved (the exit prompt does not ask) once its file is written, or when the dialog
// is cancelled; a save that is refused or fails leaves it unsaved.
void RunSaveCommand(HWND hwndMain);

// The quick save (CTRL+S): no dialog; the current image in the last save's folder and type (the
// user's Pictures folder and PNG before any, or when that folder has gone), under a new automatic
// name (QuickSaveName.h). The same checks and messages as Save. Returns the file's path, empty
// when nothing was written. A GIF is written by the background job: its path is returned once
// the job has started, with *pWrittenLater set; the job's end tells whether it was written.
std::wstring RunQuickSave(HWND hwndMain, bool* pWrittenLater = nullptr);

// The save of a picture of its own (the command line's /save): picture, a 24-bit packed image
// of size bytes, written to path (given in full) as type, with no dialog and nothing
// remembered; a GIF at 8 bits, written before it returns. The current image, its depth and the
// unsaved flag stay as they are. A failure is told through ShowMessage as Save tells it; true
// when the file was written whole.
bool SavePictureAs(HWND hwndMain, const BITMAPINFO* picture, DWORD size, const std::string& path, int type);

// A GIF save's job could not write the file: the picture, which the save counted as saved when
// the job started, is unsaved again (the job's end calls this).
void MarkGifSaveFailed();

// The texts of its boxes.
extern const char kNothingToSaveText[];
extern const char kGifDepthText[];
extern const char kTryAgainText[];
extern const char kGifBusyText[];
extern const char kJpegDepthText[];
extern const char kQuickSaveNoFolderText[];
