#include "base/Messages.h"

#include "base/Utf8Path.h"
#include "base/WindowNames.h"
#include "base/wintypes.h"

#include <cstdio>

// The program's name, which its main window bears as caption too.
const char* const g_szAppName = kMainWindowCaption;

namespace {

void* g_hwndMessageOwner = nullptr;

int DefaultSink(const MessageRequest& request) {
#ifdef _WIN32
    HWND owner = static_cast<HWND>(request.ownerWindow);
    if (!owner) owner = static_cast<HWND>(g_hwndMessageOwner);
    // The texts are UTF-8: a path in them shows as the user typed it.
    const WideText text = WidenUtf8(request.text.c_str());
    const WideText caption =
        WidenUtf8(request.owner == MessageOwner::App ? g_szAppName : request.caption.c_str());
    return MessageBoxW(owner, text.data(), caption.data(), request.type);
#else
    std::fprintf(stderr, "[%s] %s\n",
                 request.owner == MessageOwner::App ? g_szAppName : request.caption.c_str(),
                 request.text.c_str());
    return IDOK;
#endif
}

MessageSink g_sink = DefaultSink;

}  // namespace

MessageSink SetMessageSink(MessageSink sink) {
    MessageSink previous = g_sink;
    g_sink = sink ? sink : DefaultSink;
    return previous;
}

int ShowMessage(MessageOwner owner, const char* text, const char* caption, unsigned type,
                void* ownerWindow) {
    MessageRequest request{owner, text ? text : "", caption ? caption : "", type, ownerWindow};
    return g_sink(request);
}

void SetMainMessageWindow(void* hwnd) { g_hwndMessageOwner = hwnd; }
void* MainMessageWindow() { return g_hwndMessageOwner; }
