// message_spy.dll, a hook library of the end-to-end tests: hooked into one thread of Tessary, it
// notes every hot-key message that thread takes from its queue or is sent, with the window it is
// for, in a block of shared memory that the test made. That shows which window got a hot key, and
// when, without changing anything in the program.
#pragma once

#include <windows.h>

namespace message_spy {

// The shared block's name; the test creates it before the hooks go in.
constexpr char kMappingName[] = "TessaryE2eMessageSpy";
// A registered message that the test posts to see that the hooks work in the spied thread.
constexpr char kProbeMessageName[] = "TessaryE2eMessageSpyProbe";

enum How : DWORD { Posted = 1, Sent = 2 };

struct Entry {
    HWND hwnd;
    UINT msg;  // the hot-key message or the probe
    WPARAM wParam;
    DWORD how;
};

constexpr LONG kMaxEntries = 256;

struct Block {
    volatile LONG count;  // entries written (may pass kMaxEntries: the rest are not kept)
    Entry entries[kMaxEntries];
};

// The hook procedures' export names (WH_GETMESSAGE, WH_CALLWNDPROC).
constexpr char kGetMessageProc[] = "SpyGetMessage";
constexpr char kCallWndProc[] = "SpyCallWndProc";

}  // namespace message_spy
