// The two-monitor tests: the desk they need, and what they skip or fail without it. The
// two-monitor layer of the test command sets TESSARY_TWO_MONITORS; there a desk of one monitor
// is a failure of the layer's set-up, elsewhere it is simply not the desk these tests run on.
#pragma once

#include "tests/support/TestPattern.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessary_e2e {

inline bool InTwoMonitorLayer() { return std::getenv("TESSARY_TWO_MONITORS") != nullptr; }

#define TESSARY_NEED_TWO_MONITORS()                                                                   \
    do {                                                                                              \
        if (GetSystemMetrics(SM_CMONITORS) < 2) {                                                     \
            ASSERT_FALSE(::tessary_e2e::InTwoMonitorLayer()) << "the two-monitor layer sees one monitor"; \
            GTEST_SKIP() << "one monitor: these tests need two";                                      \
        }                                                                                             \
    } while (0)

// Changes the layout of the X server's two outputs while every program runs: where is
// --left-of, --right-of or --above (the 800 x 600 monitor beside the 1024 x 768 primary). The
// plain query after it makes the dummy driver probe its outputs again.
inline bool MonitorLayout(const char* where) {
    return RunUnixScript(std::string("xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --primary --output DUMMY1 ") +
                             "--mode 800x600 " + where + " DUMMY0 && xrandr >/dev/null",
                         20000) == 0;
}

}  // namespace tessary_e2e
