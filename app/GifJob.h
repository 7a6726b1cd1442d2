// The background GIF job of the Save command: the LZW compression of a GIF save runs on a
// thread of its own so that the window stays responsive. Everything the job needs is taken on
// the user-interface thread before it starts; the job touches no window, menu or current image.
#pragma once

#include "base/wintypes.h"
#include "image/SaveFile.h"

// The command the job posts to the main window when it has ended (a WM_COMMAND of no control):
// the main window then tells the user of a file that could not be written and repaints
// everything (OnGifJobDone).
const WORD kGifJobDoneCommand = 0x7E01;

// Starts the job on the 8-bit current image (g_lpDib), written to g_strSaveName; hwndMain is
// told of the end. Sets the job's depth state and check marks here, takes its own copy of the
// pixels, colours and whole name, clears g_bGifIdle and starts the thread (or, if no thread
// can be started, writes the file at once). False when the current image is no 8-bit image:
// nothing is written and both flags are back to idle.
bool StartGifJob(HWND hwndMain);

// Waits until a running job has written its file (so that quitting never cuts a GIF short).
void FinishGifJob();

// The main window's part of the job's end: a file that could not be created or written is
// reported as a failed BMP save is ("Unable to create PATH." / "An error occurred while
// writing PATH."), once, and the whole screen is invalidated. True when the job wrote its file.
bool OnGifJobDone();

// Reports the end of a job that has finished but whose end notice has not been handled yet
// (quitting right after a save); nothing when there is none. A job that failed puts the unsaved
// mark back (g_bUnsaved), which its save cleared when it started. True when a job had ended
// and wrote its file.
bool ReportFinishedGifJob();

// For tests: a function the job's thread runs before it writes the file (null: none). Returns
// the previous one.
using GifJobGate = void (*)();
GifJobGate SetGifJobGate(GifJobGate gate);
