#include "base/Messages.h"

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
    if (request.owner == MessageOwner::App) {
        if (!owner) owner = static_cast<HWND>(g_hwndMessageOwner);
        return MessageBoxA(owner, request.text.c_str(), g_szAppName, request.type);
    }
    if (!owner) owner = static_cast<HWND>(g_hwndMessageOwner);
    return MessageBoxA(owner, request.text.c_str(), request.caption.c_str(), request.type);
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
