// Every target and end-to-end test starts with nothing remembered, as the test command starts
// each test program: a test that changes a setting (a colour depth, a save folder) would
// otherwise change the start of the tests after it. A test that restarts the program within
// itself keeps what it stored meanwhile.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

class FreshSettings : public ::testing::EmptyTestEventListener {
    // The key has values only, no subkeys.
    void OnTestStart(const ::testing::TestInfo&) override { RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tessary"); }
};

const bool s_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return true;
}();

}  // namespace
