// Resource identifiers of Tessary.exe, shared by the resource script and the program.
// The numbers are fixed: the hook library and the tests refer to several of them.
// Plain #defines only, so that windres and both compilers read this file.
#ifndef TESSARY_APP_RES_RESOURCE_H
#define TESSARY_APP_RES_RESOURCE_H

// Controls that the program never addresses
#ifndef IDC_STATIC
#define IDC_STATIC                  (-1)
#endif

// The edit windows' menu 200 and Resize dialog 201
#include "edit/EditResources.h"

// The Customize Keys dialog 205 and the key-capture dialogs 206 to 209
#include "app/HotKeyResources.h"

// Dialog templates
#define IDD_ABOUTBOX                100
#define IDD_TESSARY_DIALOG          102
#define IDD_PRINT_ASPECT            213
#define IDD_LEGAL                   214

// Strings
#define IDS_ABOUTBOX                101   // "&About Tessary..." for the system menu

// Icon
#define IDI_TESSARY                 128

// Bitmaps: splash picture of the preview pane
#define IDB_SPLASH                  146

// Bitmaps: owner-drawn buttons of the main dialog, normal and pressed (100 x 35)
#define IDB_CAPTURE_SCREEN          157
#define IDB_CAPTURE_WINDOW          158
#define IDB_BUTTON_BLANK            160   // any other owner-drawn control
#define IDB_QUIT                    161
#define IDB_SAVE_FILE               163
#define IDB_CAPTURE_SCREEN_DOWN     164
#define IDB_CAPTURE_WINDOW_DOWN     165
#define IDB_QUIT_DOWN               166
#define IDB_SAVE_FILE_DOWN          171
#define IDB_PRINT                   179
#define IDB_PRINT_DOWN              189
#define IDB_SELECT_AREA             197
#define IDB_SELECT_AREA_DOWN        198
#define IDB_EDIT                    202
#define IDB_EDIT_DOWN               203
#define IDB_OPEN                    226
#define IDB_OPEN_DOWN               227

// Menus
#define IDM_TRAY                    204   // tray icon menu (one popup)
#define IDM_MAIN                    210   // menu bar of the main dialog

// Controls of the main dialog (IDOK is the hidden default button, IDCANCEL is "Quit")
#define IDC_PREVIEW                 1020
#define IDC_CAPTURE_WINDOW          1021
#define IDC_CAPTURE_SCREEN          1022
#define IDC_SAVE_FILE               1023
#define IDC_OPEN                    1029
#define IDC_ABOUT                   1030  // command only; no control bears it
#define IDC_VSCROLL                 1037
#define IDC_HSCROLL                 1038
#define IDC_PRINT                   1040
#define IDC_SELECT_AREA             1046
#define IDC_EDIT                    1051

// Controls of the Print Aspect dialog (IDOK is "Stretch Best Fit ", IDCANCEL "Original Size")
#define IDC_STRETCH_TO_PAGE         1084

// System menu command (low four bits are the system's)
#define IDM_ABOUTBOX                0x0010

// Menu bar commands
#define IDM_CUSTOMIZE_HOTKEYS       48
#define IDM_DEPTH_24                32798
#define IDM_DEPTH_8                 32800
#define IDM_DEPTH_16                32804
#define IDM_LEGAL                   32805
#define IDM_DEPTH_4                 32806
#define IDM_HELP                    32810
#define IDM_SCREEN_DESKTOP          32811  // Settings > Capture Screen > Whole Desktop
#define IDM_SCREEN_POINTER_MONITOR  32812  // Settings > Capture Screen > Monitor Under Pointer
#define IDM_QUICK_SAVE              32813  // CTRL+S: no menu item
#define IDM_DELAY_NONE              32814
#define IDM_DELAY_3                 32815
#define IDM_DELAY_5                 32816
#define IDM_DELAY_10                32817
#define IDM_INCLUDE_POINTER         32818
// The standard Help command (F1 in the main window)
#define ID_HELP                     57670

// Tray menu commands
#define IDM_TRAY_RESTORE            32783
#define IDM_TRAY_SCREEN             32784
#define IDM_TRAY_WINDOW             32785
#define IDM_TRAY_AREA               32786
#define IDM_TRAY_QUIT               32787
#define IDM_TRAY_ABOUT              32788

#endif // TESSARY_APP_RES_RESOURCE_H
