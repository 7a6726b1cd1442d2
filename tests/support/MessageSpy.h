// message_spy.dll hooked into a thread of Tessary: which of its windows the hot-key messages
// went to, taken from the queue (posted) or sent. See tests/e2e/helpers/message_spy_protocol.h.
#pragma once

#include "base/WindowNames.h"
#include "tests/e2e/helpers/message_spy_protocol.h"
#include "tests/support/WinWait.h"

#include <string>
#include <vector>

namespace tessary_e2e {

class MessageSpy {
public:
    MessageSpy() = default;
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;
    ~MessageSpy() { Stop(); }

    // Hooks the thread of hwnd, and returns once the hooks have seen a probe posted to hwnd.
    bool Start(HWND hwnd) {
        using namespace message_spy;
        m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Block), kMappingName);
        if (!m_mapping) return false;
        m_block = static_cast<Block*>(MapViewOfFile(m_mapping, FILE_MAP_WRITE, 0, 0, sizeof(Block)));
        m_module = LoadLibraryA((ProgramFolder() + "\\message_spy.dll").c_str());
        if (!m_block || !m_module) return false;
        m_block->count = 0;
        const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
        auto getMessage = reinterpret_cast<HOOKPROC>(GetProcAddress(m_module, kGetMessageProc));
        auto callWndProc = reinterpret_cast<HOOKPROC>(GetProcAddress(m_module, kCallWndProc));
        if (!thread || !getMessage || !callWndProc) return false;
        m_getMessage = SetWindowsHookExA(WH_GETMESSAGE, getMessage, m_module, thread);
        m_callWndProc = SetWindowsHookExA(WH_CALLWNDPROC, callWndProc, m_module, thread);
        if (!m_getMessage || !m_callWndProc) return false;
        const UINT probe = RegisterWindowMessageA(kProbeMessageName);
        PostMessageA(hwnd, probe, 0, 0);
        const bool seen = WaitFor([&] { return !Of(probe).empty(); }, 10000);
        Clear();
        return seen;
    }

    void Stop() {
        if (m_getMessage) UnhookWindowsHookEx(m_getMessage);
        if (m_callWndProc) UnhookWindowsHookEx(m_callWndProc);
        m_getMessage = m_callWndProc = nullptr;
        if (m_block) UnmapViewOfFile(m_block);
        m_block = nullptr;
        if (m_mapping) CloseHandle(m_mapping);
        m_mapping = nullptr;
        if (m_module) FreeLibrary(m_module);
        m_module = nullptr;
    }

    // Forgets what was seen (while no hot key is on its way).
    void Clear() {
        if (!m_block) return;
        ZeroMemory(m_block->entries, sizeof m_block->entries);
        InterlockedExchange(&m_block->count, 0);
    }

    // The entries of this message seen so far, in order.
    std::vector<message_spy::Entry> Of(UINT msg) const {
        std::vector<message_spy::Entry> out;
        if (!m_block) return out;
        const LONG n = m_block->count < message_spy::kMaxEntries ? m_block->count : message_spy::kMaxEntries;
        for (LONG i = 0; i < n; ++i)
            if (m_block->entries[i].msg == msg) out.push_back(m_block->entries[i]);
        return out;
    }

    // The hot-key messages seen so far.
    std::vector<message_spy::Entry> HotKeys() const { return Of(RegisterWindowMessageA(kMsgNameKeyboard)); }

private:
    HANDLE m_mapping = nullptr;
    message_spy::Block* m_block = nullptr;
    HMODULE m_module = nullptr;
    HHOOK m_getMessage = nullptr;
    HHOOK m_callWndProc = nullptr;
};

}  // namespace tessary_e2e
