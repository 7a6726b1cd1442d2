// The memory this test process holds, for the leak rounds.
#pragma once

#include "base/wintypes.h"

#include <psapi.h>

namespace tessary_test {

// Private bytes of this process, through the kernel's own export (psapi's import library is
// not needed for one call); 0 when unavailable.
inline SIZE_T PrivateBytes() {
    using Query = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
    static Query query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo")));
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!query || !query(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PagefileUsage;
}

}  // namespace tessary_test
