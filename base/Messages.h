// Every message box of the program goes through ShowMessage, so that tests can watch what a
// user would be told (and answer it) without a window system.
#pragma once

#include <string>

enum class MessageOwner {
    App,         // the application's box: the program's name as caption
    MainWindow,  // a box owned by the main window (or by ownerWindow), caption as given
};

struct MessageRequest {
    MessageOwner owner;
    std::string text;    // UTF-8: a path in it is shown with every character it has
    std::string caption;
    unsigned type;       // MB_* style bits
    void* ownerWindow;   // HWND of the owner, or null for the default owner of that kind
};

// A sink shows the box and returns the answer (IDOK, IDCANCEL, ...).
using MessageSink = int (*)(const MessageRequest& request);

// Replaces the sink; null restores the default (a real message box on Windows, standard
// error with the answer IDOK elsewhere). Returns the previous sink.
MessageSink SetMessageSink(MessageSink sink);

int ShowMessage(MessageOwner owner, const char* text, const char* caption = "",
                unsigned type = 0, void* ownerWindow = nullptr);

// The window that owns MainWindow boxes when the request names none (the main dialog).
void SetMainMessageWindow(void* hwnd);
void* MainMessageWindow();

// Caption of application boxes.
extern const char* const g_szAppName;
