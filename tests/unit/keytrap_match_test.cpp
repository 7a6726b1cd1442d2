#include "app/res/resource.h"
#include "hooklib/KeyMatch.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <vector>

namespace {

// Key states from a set of held keys; remembers which keys were asked about.
class HeldKeys : public KeyStates {
public:
    HeldKeys(std::initializer_list<uint16_t> keys) : held_(keys) {}
    bool IsDown(uint16_t key) const override {
        asked_.push_back(key);
        return held_.count(key) != 0;
    }
    std::set<uint16_t> held_;
    mutable std::vector<uint16_t> asked_;
};

constexpr uint16_t CTRL = 0x11, SHIFT = 0x10, ALT = 0x12, F9 = 0x78, F10 = 0x79, F11 = 0x7A, F12 = 0x7B;

std::vector<int> Match(const HotKeys work[4], const HeldKeys& keys) {
    int ids[4] = {};
    int n = MatchHotKeys(work, keys, ids);
    return std::vector<int>(ids, ids + n);
}

}  // namespace

TEST(HotKeyHeld, CountsAndStaleKeys) {
    struct Case {
        HotKeys keys;
        std::initializer_list<uint16_t> held;
        bool expected;
    } cases[] = {
        {HotKeys(F9, 0, 0, 0), {F9}, false},                       // count 0: empty
        {HotKeys(F9, 0, 0, 1), {F9}, true},
        {HotKeys(F9, 0, 0, 1), {}, false},
        {HotKeys(CTRL, F9, 0, 2), {CTRL, F9}, true},
        {HotKeys(CTRL, F9, 0, 2), {CTRL}, false},
        {HotKeys(CTRL, SHIFT, F9, 3), {CTRL, SHIFT, F9}, true},
        {HotKeys(CTRL, SHIFT, F9, 3), {CTRL, F9}, false},
        {HotKeys(CTRL, SHIFT, F9, 4), {CTRL, SHIFT, F9}, false},   // count 4: empty
        {HotKeys(CTRL, SHIFT, F9, -1), {CTRL, SHIFT, F9}, false},
        {HotKeys(F9, SHIFT, F12, 1), {F9}, true},                  // stale keys beyond the count
        {HotKeys(CTRL, F9, F12, 2), {CTRL, F9}, true},
    };
    for (const Case& c : cases) {
        HeldKeys keys(c.held);
        EXPECT_EQ(c.expected, HotKeyHeld(c.keys, keys))
            << "count " << c.keys.m_nCount << " key " << c.keys.m_wKey[0];
    }
}

TEST(HotKeyHeld, TestsInOrderAndStopsAtFirstKeyUp) {
    HeldKeys keys{SHIFT, F12};
    EXPECT_FALSE(HotKeyHeld(HotKeys(CTRL, SHIFT, F12, 3), keys));
    EXPECT_EQ(std::vector<uint16_t>{CTRL}, keys.asked_);

    HeldKeys all{CTRL, SHIFT, F12};
    EXPECT_TRUE(HotKeyHeld(HotKeys(CTRL, SHIFT, F12, 3), all));
    EXPECT_EQ((std::vector<uint16_t>{CTRL, SHIFT, F12}), all.asked_);
}

TEST(MatchHotKeys, DefaultsGiveTheirButtons) {
    HotKeys work[4] = {HotKeys(CTRL, SHIFT, F12, 3), HotKeys(CTRL, SHIFT, F11, 3),
                       HotKeys(CTRL, SHIFT, F9, 3), HotKeys(CTRL, SHIFT, F10, 3)};
    EXPECT_EQ(std::vector<int>{IDC_CAPTURE_SCREEN}, Match(work, HeldKeys{CTRL, SHIFT, F12}));
    EXPECT_EQ(std::vector<int>{IDC_CAPTURE_WINDOW}, Match(work, HeldKeys{CTRL, SHIFT, F11}));
    EXPECT_EQ(std::vector<int>{IDC_SELECT_AREA}, Match(work, HeldKeys{CTRL, SHIFT, F9}));
    EXPECT_EQ(std::vector<int>{IDC_EDIT}, Match(work, HeldKeys{CTRL, SHIFT, F10}));
    EXPECT_TRUE(Match(work, HeldKeys{CTRL, F12}).empty());
    // Held together with other keys, a combination still holds (and is reported at every event).
    EXPECT_EQ(std::vector<int>{IDC_CAPTURE_SCREEN}, Match(work, HeldKeys{CTRL, SHIFT, F12, ALT}));
}

TEST(MatchHotKeys, OverlappingCombinationsReportedInKindOrder) {
    HotKeys work[4] = {HotKeys(CTRL, SHIFT, F9, 3), HotKeys(), HotKeys(CTRL, F9, 0, 2), HotKeys(F9, 0, 0, 1)};
    EXPECT_EQ((std::vector<int>{IDC_CAPTURE_SCREEN, IDC_SELECT_AREA, IDC_EDIT}), Match(work, HeldKeys{CTRL, SHIFT, F9}));
    EXPECT_EQ((std::vector<int>{IDC_SELECT_AREA, IDC_EDIT}), Match(work, HeldKeys{CTRL, F9}));
    HotKeys all[4] = {HotKeys(F9, 0, 0, 1), HotKeys(F9, 0, 0, 1), HotKeys(F9, 0, 0, 1), HotKeys(F9, 0, 0, 1)};
    EXPECT_EQ((std::vector<int>{IDC_CAPTURE_SCREEN, IDC_CAPTURE_WINDOW, IDC_SELECT_AREA, IDC_EDIT}), Match(all, HeldKeys{F9}));
}

TEST(MouseHookPost, LeftButtonInClientAndNonClientAreas) {
    struct Case { unsigned message, post; } cases[] = {
        {0x00A1, 0x0201}, {0x0201, 0x0201}, {0x00A2, 0x0202}, {0x0202, 0x0202},
        {0x0203, 0}, {0x00A3, 0},   // double clicks: swallowed, not reported
        {0x0204, 0}, {0x0205, 0}, {0x0207, 0}, {0x0208, 0}, {0x0200, 0}, {0x00A0, 0},
        {0x020A, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.post, MouseHookPost(c.message)) << std::hex << c.message;
}
