// Tessary on a desk of two monitors: an 800 x 600 monitor to the left of a 1024 x 768 primary,
// so that the second one's Windows coordinates are negative. The two-monitor layer of the test
// command (scripts/layers/monitors.sh) runs these on an X server with two outputs; on the single
// monitor of the other layers they skip themselves.
#include "tests/support/Monitors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tessary_e2e;

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info)) {
        auto* found = reinterpret_cast<std::vector<MONITORINFO>*>(data);
        found->push_back(info);
    }
    return TRUE;
}

// The desk the layer sets up is the one every other test here relies on.
TEST(TwoMonitorsDesk, TheSecondMonitorLiesLeftOfThePrimary) {
    TESSARY_NEED_TWO_MONITORS();
    EXPECT_EQ(2, GetSystemMetrics(SM_CMONITORS));
    EXPECT_EQ(-800, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(0, GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(1824, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(768, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_EQ(1024, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(768, GetSystemMetrics(SM_CYSCREEN));

    std::vector<MONITORINFO> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    ASSERT_EQ(2u, monitors.size());
    bool primary = false, second = false;
    for (const MONITORINFO& m : monitors) {
        const RECT& r = m.rcMonitor;
        if (m.dwFlags & MONITORINFOF_PRIMARY)
            primary = r.left == 0 && r.top == 0 && r.right == 1024 && r.bottom == 768;
        else
            second = r.left == -800 && r.top == 0 && r.right == 0 && r.bottom == 600;
    }
    EXPECT_TRUE(primary) << "the primary at 0,0 - 1024,768";
    EXPECT_TRUE(second) << "the second at -800,0 - 0,600";

    // The screen DC reaches both: a pixel of the second monitor is read like any other, and the
    // pointer, put through the X server, lands there.
    HDC screen = GetDC(nullptr);
    EXPECT_NE(CLR_INVALID, GetPixel(screen, -400, 300)) << "the second monitor's pixels are readable";
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(PointerTo(-400, 300)) << "the pointer reaches the second monitor";
}

}  // namespace
