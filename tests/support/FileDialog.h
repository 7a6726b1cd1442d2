// The common file dialog (Save and Open) answered as a user answers it: the type chosen from
// its list, the name typed into the focused name field and checked, Enter.
#pragma once

#include "tests/support/TessaryDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary_e2e {

// The explorer-style file dialog's own controls (the platform's numbers, not Tessary's).
const int kTypeList = 1136, kNameCombo = 1148, kNameEdit = 1152;

// Tessary's file dialog once it is shown (null after 15 s).
inline HWND WaitFileDialog(const TessaryProcess& app) {
    HWND found = nullptr;
    WaitFor([&] {
        found = app.FindOwnWhere(kDialogClassName, nullptr, [](HWND hwnd) {
            return GetDlgItem(hwnd, kNameCombo) || GetDlgItem(hwnd, kNameEdit);
        });
        return found != nullptr;
    }, 15000);
    return found;
}

// Types into the focused name field of the dialog in front and checks what it holds: the field
// is the system's edit control, also while windows of the program's class "Edit" exist.
inline void TypeFileName(const TessaryProcess& app, HWND dialog, const std::string& name) {
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }, 5000)) << "the dialog is in front";
    HWND edit = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        edit = app.FocusWindow();
        HWND combo = GetDlgItem(dialog, kNameCombo);
        return edit && (edit == GetDlgItem(dialog, kNameEdit) || (combo && IsChild(combo, edit)));
    }, 5000)) << "the name field has the focus";
    SendMessageA(edit, EM_SETSEL, 0, -1);
    TypeText(name);
    // Read back wide, as the dialog keeps it: a name in any language is checked whole.
    wchar_t typed[1024] = L"";
    ASSERT_TRUE(WaitFor([&] {
        SendMessageW(edit, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(typed));
        return name == Utf8Of(typed);
    }, 5000)) << "the name is typed: " << Utf8Of(typed);
}

// The type (1-based; 0 leaves it) out of typeCount (0: not checked), the name, Enter.
inline void AnswerFileDialog(const TessaryProcess& app, HWND dialog, int type, int typeCount, const std::string& name) {
    ASSERT_NE(nullptr, dialog) << "the file dialog opens";
    if (type) {
        HWND list = GetDlgItem(dialog, kTypeList);
        ASSERT_NE(nullptr, list);
        if (typeCount) {
            ASSERT_EQ(typeCount, SendMessageA(list, CB_GETCOUNT, 0, 0)) << "the types offered";
        }
        SendMessageA(list, CB_SETCURSEL, type - 1, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kTypeList, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
    }
    ASSERT_NO_FATAL_FAILURE(TypeFileName(app, dialog, name));
    Tap(VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000)) << "the dialog closes";
}

}  // namespace tessary_e2e
