// The main window's side of the edit windows: the Edit command with its message loop and the
// save an edit window asks for. What the edit windows ask of the main window is its host's
// (MainDialog.cpp).
#include "app/MainDialog.h"

#include "app/AppGlobals.h"
#include "app/res/resource.h"
#include "base/Messages.h"
#include "base/Screen.h"
#include "edit/EditWindow.h"
#include "edit/HandOver.h"

void CMainDialog::SetUpEditWindows() {
    for (HWND& hwnd : g_hwndEdit) hwnd = nullptr;
    m_editSlots.reset(new EditSlot[kEditWindows]);
    g_pEditSlots = m_editSlots.get();
    SetEditHost(this);
}

void CMainDialog::OnEdit() {
    m_driver.DropScreenCapture();
    if (!g_bHaveImage) {
        ShowMessage(MessageOwner::MainWindow, "Nothing To Edit! Capture An Image First", "Error", MB_OK, m_hWnd);
        return;
    }
    RegisterEditClasses(AfxGetResourceHandle());
    if (g_nEditWindows >= kEditWindows) {
        ShowMessage(MessageOwner::MainWindow, "Only 5 edit windows may be open at a time.", "", MB_OK, m_hWnd);
        return;
    }
    HWND hwnd = CreateEditWindow(AfxGetResourceHandle());
    if (!hwnd) return;
    // The slot the window took, not the current one: an activation notice of another edit
    // window, handled while this one was made, makes that one current.
    const int n = EditSlotIndex(hwnd);
    g_hwndEdit[n] = hwnd;
    ++g_nEditWindows;
    g_pEditSlots[n].m_iDepth = g_iColorDepth;
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);

    // Each edit window ends one loop when it closes: loops nest, one per open window. The
    // loop is wide, so that a character typed into an edit window's text reaches it in UTF-16
    // and not through the code page.
    g_bEditLoop = true;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void CMainDialog::OnSaveFromEdit(bool bQuick) {
    EditSlot* slot = CurrentEditSlot();
    if (!slot) return;
    g_bSaveFromEdit = true;
    const int previousDepth = g_iColorDepth;
    g_iColorDepth = slot->m_iDepth;
    {
        // The asking window's slot stays current until the save is done: a GIF save reads it
        // again after the dialog, to put that window at 8 bits.
        CEditWindowsDisabled editWindows;
        if (!HandOverEditImage(slot->m_rcSel, slot->m_hdcView, g_iCurEdit)) {
            // Its memory could not be had (the user has been told, the current image stays) or
            // the program is ending: there is nothing to save.
            g_bSaveFromEdit = false;
            g_iColorDepth = previousDepth;
            return;
        }
        if (bQuick) OnQuickSave();
        else OnSaveFile();
    }
    // The GIF save reads the flag on this thread; no later save from the main window may take
    // it for one from an edit window.
    g_bSaveFromEdit = false;
    HWND hwndEdit = g_hwndEdit[g_iCurEdit];
    if (hwndEdit && IsWindow(hwndEdit)) {
        InvalidateScreen();
        ::ShowWindow(hwndEdit, SW_RESTORE);
        SetWindowPos(hwndEdit, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        PostMessageA(hwndEdit, WM_PAINT, 0, 0);
    }
}
