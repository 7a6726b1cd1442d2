// Text on the clipboard from a test program, so that a copy of nothing can be told from one.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

namespace tessary_e2e {

inline bool PutClipboardText(const char* text) {
    const size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return false;
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return false;
    }
    // Once given to the clipboard the block is the system's; a refusal leaves it ours.
    const bool put = EmptyClipboard() && SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!put) GlobalFree(block);
    return put;
}

inline std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "(clipboard busy)";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

}  // namespace tessary_e2e
