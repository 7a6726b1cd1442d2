// What a run from the command line needs of the window system: lines for the console or file
// that a script started Tessary from, and the hand-over of a capture request to the copy of
// Tessary that is running already, which does it and answers.
#pragma once

#include "app/CommandLine.h"
#include "base/wintypes.h"

#include <string>

// ---- Lines for the script ----

enum class StdStream { Output, Error };

// Writes one line (UTF-8, the line end added) where the stream goes: a console (wide, so that a
// path in any language shows as it is), or a file or pipe (UTF-8). Tessary is a windows
// program: when no stream was given to it, it writes to the console of the program that started
// it, if it can attach to one; otherwise the line is lost.
void WriteStdLine(StdStream stream, const std::string& line);

// The lines of text (separated by '\n') written as WriteStdLine writes them; when they have
// nowhere to go (a start from a shortcut or the Run box: no stream, no console), shown in one
// box instead, unless the start was hidden (a scheduled one): then they are lost.
void WriteStdLinesOrShow(StdStream stream, const std::string& text);

// The request's save path made absolute against this process's current folder, so that the copy
// that does it (this one or the running one) writes where the script meant.
void MakeSavePathAbsolute(CommandLineFlags* flags);

// ---- The hand-over ----
// Request: WM_COPYDATA to the running main window, wParam the asking window, dwData
// kHandOverRequest, the data the request's arguments (CommandLineOfRequest) in UTF-8. The
// main window answers TRUE when it takes the request, FALSE when it is busy.
// Answers, later: WM_COPYDATA to the asking window, wParam the main window, dwData
// kHandOverReady (the area waits for its clicks; data: the line to show) or kHandOverDone plus
// the exit code (data: the line for the standard error stream, empty when done).
const ULONG_PTR kHandOverRequest = 0x54534300;
const ULONG_PTR kHandOverReady = 0x54535200;
const ULONG_PTR kHandOverDone = 0x54534400;  // + the exit code, 0 to 255

// Hands the request to the main window of the running copy, shows its lines, and returns the
// exit code it answered (kExitFailed when it is busy, does not answer, or ends first).
int HandOverCommandLine(HWND running, const CommandLineFlags& flags);

// The request a WM_COPYDATA carries; false when it is none of ours, or not a sound request.
bool ReadHandedOverRequest(WPARAM wParam, LPARAM lParam, HWND* asker, CommandLineFlags* flags);

// Sends an answer (kHandOverReady, or kHandOverDone + code) with its line to the asking window.
void AnswerHandedOverRequest(HWND asker, HWND from, ULONG_PTR kind, const std::string& line);

// The line before the area's two clicks.
extern const char kAreaPromptText[];
