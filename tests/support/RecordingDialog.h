// A dialog of the test's own (class "#32770") with a caption of Tessary's, that records what it
// is given: it stands where Keytrap looks for Tessary's windows, so that what the hooks send
// can be seen.
#pragma once

#include "base/MainWindowFind.h"
#include "base/WindowNames.h"
#include "base/wintypes.h"

#include <string>
#include <vector>

namespace tessary_e2e {

struct RecordingDialog {
    struct Seen {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        bool fromOtherThread;
    };

    HWND hwnd = nullptr;
    std::vector<Seen> seen;
    UINT keyboardMessage = RegisterWindowMessageA(kMsgNameKeyboard);

    RecordingDialog() = default;
    RecordingDialog(const RecordingDialog&) = delete;
    RecordingDialog& operator=(const RecordingDialog&) = delete;
    ~RecordingDialog() { Destroy(); }

    // An empty, hidden dialog with this caption.
    bool Create(const char* caption) {
        alignas(4) WORD buffer[128] = {};
        auto* tmpl = reinterpret_cast<DLGTEMPLATE*>(buffer);
        tmpl->style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        tmpl->cdit = 0;
        tmpl->cx = 120;
        tmpl->cy = 60;
        WORD* p = reinterpret_cast<WORD*>(tmpl + 1);
        *p++ = 0;  // no menu
        *p++ = 0;  // the dialog class
        for (const char* c = caption; *c; ++c) *p++ = static_cast<WORD>(static_cast<unsigned char>(*c));
        *p++ = 0;
        hwnd = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), tmpl, nullptr, Proc, reinterpret_cast<LPARAM>(this));
        // A stand-in for the main window carries its mark, as the real one does.
        if (hwnd && std::string(caption) == kMainWindowCaption) MarkTessaryMainWindow(hwnd, true);
        return hwnd != nullptr;
    }

    void Destroy() {
        if (hwnd) DestroyWindow(hwnd);
        hwnd = nullptr;
    }

    // The button ids of the hot-key messages seen.
    std::vector<WPARAM> Commands() const {
        std::vector<WPARAM> ids;
        for (const Seen& s : seen)
            if (s.msg == keyboardMessage) ids.push_back(s.wParam);
        return ids;
    }
    std::vector<const Seen*> Of(UINT msg) const {
        std::vector<const Seen*> out;
        for (const Seen& s : seen)
            if (s.msg == msg) out.push_back(&s);
        return out;
    }

private:
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_INITDIALOG) {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
            return TRUE;
        }
        auto* dialog = reinterpret_cast<RecordingDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (!dialog) return FALSE;
        if (msg == dialog->keyboardMessage || msg == WM_KEYDOWN || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
            bool other = (InSendMessageEx(nullptr) & ISMEX_SEND) != 0;
            dialog->seen.push_back({msg, wParam, lParam, other});
            if (msg == dialog->keyboardMessage) ReplyMessage(0);
            return TRUE;
        }
        return FALSE;
    }
};

}  // namespace tessary_e2e
