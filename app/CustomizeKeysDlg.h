// The Customize Keys dialog (template 205): shows the four hot keys' display texts and opens the
// key-capture dialog of a kind from its button. It saves nothing itself: each key-capture
// dialog writes its own kind and updates this dialog's label.
#pragma once

#include "framework/Dialog.h"

class CCustomizeKeysDlg : public CDialog {
public:
    explicit CCustomizeKeysDlg(HWND hwndParent = nullptr);

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD nID, WORD nCode, HWND hwndControl) override;
};
