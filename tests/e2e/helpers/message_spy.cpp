// message_spy.dll: see message_spy_protocol.h. Loaded by the window system into the spied
// process when the hooks are called there.
#include "tests/e2e/helpers/message_spy_protocol.h"

#include "base/WindowNames.h"

namespace {

using namespace message_spy;

const UINT g_hotKey = RegisterWindowMessageA(kMsgNameKeyboard);
const UINT g_probe = RegisterWindowMessageA(kProbeMessageName);
Block* g_block = nullptr;

void Note(HWND hwnd, UINT msg, WPARAM wParam, How how) {
    if (msg != g_hotKey && msg != g_probe) return;
    if (!g_block) {
        HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kMappingName);
        if (!mapping) return;
        g_block = static_cast<Block*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Block)));
        CloseHandle(mapping);  // the view keeps the block
        if (!g_block) return;
    }
    const LONG i = InterlockedIncrement(&g_block->count) - 1;
    if (i < kMaxEntries) g_block->entries[i] = Entry{hwnd, msg, wParam, how};
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK SpyGetMessage(int code, WPARAM wParam, LPARAM lParam) {
    // Only what leaves the queue: a message peeked at and left there is taken later.
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        Note(msg->hwnd, msg->message, msg->wParam, Posted);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK SpyCallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        Note(call->hwnd, call->message, call->wParam, Sent);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
