// The edit windows: the window class "Edit", its procedure, and what the main window's Edit
// command, hand-over and shut-down need of them. Windows only.
#pragma once

#include "base/wintypes.h"
#include "capture/MainWindowHost.h"
#include "edit/EditResources.h"
#include "edit/EditState.h"

#include <string>

// Registers the class "Edit" (and the number field of the Resize dialog) unless registered.
void RegisterEditClasses(HINSTANCE hInstance);

// Creates an edit window on a copy of the main window's current image and shows it; its slot
// becomes current. Null when no window could be made.
HWND CreateEditWindow(HINSTANCE hInstance);

LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The slot index an edit window keeps in its window data.
int EditSlotIndex(HWND hwnd);

// The picture an edit window shows, at its slot's depth, as its Copy and Save give it (what
// waits for the next paint made first). Empty when hwnd is not an open edit window or the
// picture has no pixels or memory.
CDibBlock EditWindowPicture(HWND hwnd);

// Puts the check mark of the Color Depth menu of an edit window on the item of depth.
void SetEditDepthCheckMarks(HWND hwndEdit, int depth);

// What an edit window needs of the main window that the edit windows cannot do themselves
// comes from the main window's host (null: there is none, and nothing is asked).
void SetEditHost(CMainWindowHost* host);
CMainWindowHost* GetEditHost();

// Every open edit window disabled for the guard's life, as a modal dialog disables its owner:
// while the main window saves for one of them, with its file dialog and boxes, no other can be
// made current and no command of theirs can start another save.
class CEditWindowsDisabled {
public:
    CEditWindowsDisabled();
    ~CEditWindowsDisabled();
    CEditWindowsDisabled(const CEditWindowsDisabled&) = delete;
    CEditWindowsDisabled& operator=(const CEditWindowsDisabled&) = delete;

private:
    HWND m_hwndDisabled[kEditWindows] = {};  // the windows this guard disabled, to enable again
};
