// A window's menus driven from the keyboard as a user drives them: ALT and the menu's letter,
// then the items' letters. A menu takes keys only once its loop runs, so a key that went unheard
// is pressed again; the choice is done when Tessary's thread has left the menu's loop.
#pragma once

#include "tests/support/TessaryDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace tessary_e2e {

// Menus on the screen (open lists of the menu bar or of a popup).
inline int VisibleMenus() {
    int n = 0;
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExA(nullptr, hwnd, "#32768", nullptr)) != nullptr)
        if (IsWindowVisible(hwnd)) ++n;
    return n;
}

// Taps key until done holds (five tries, a second each).
inline bool PressUntil(WORD key, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        Tap(key);
        if (WaitFor(done, 1000)) return true;
    }
    return false;
}

// In the window in front: ALT and menuKey open its menu, then each of itemKeys opens a submenu
// or, the last, chooses its item. With no item keys the menu is left open.
inline ::testing::AssertionResult ChooseMenuItem(const TessaryProcess& app, WORD menuKey,
                                                 std::initializer_list<WORD> itemKeys) {
    if (!WaitFor([] { return VisibleMenus() == 0; }, 3000)) return ::testing::AssertionFailure() << "a menu is still open";
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        SendKey(VK_MENU, false);
        Tap(menuKey);
        SendKey(VK_MENU, true);
        opened = WaitFor([] { return VisibleMenus() == 1; }, 1000);
    }
    if (!opened) return ::testing::AssertionFailure() << "the menu " << char(menuKey) << " opens";
    int open = 1;
    for (WORD key : itemKeys) {
        const int expected = key == *(itemKeys.end() - 1) ? 0 : ++open;
        if (!PressUntil(key, [expected] { return VisibleMenus() == expected; }))
            return ::testing::AssertionFailure() << "menu item " << char(key);
    }
    // The lists close before the menu's loop ends; keys pressed until then are the menu's.
    if (itemKeys.size() != 0 && !WaitFor([&] { return !app.InMenuMode(); }, 5000))
        return ::testing::AssertionFailure() << "the chosen item ends the menu";
    return ::testing::AssertionSuccess();
}

}  // namespace tessary_e2e
