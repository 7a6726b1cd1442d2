// Names by which the program, Keytrap and other processes find each other: the main window's
// class and caption, the key-capture dialogs' captions, the registered window messages and the
// mutex that marks a running copy.
// Keytrap runs inside other programs and knows the program only through these.
#pragma once

// The main window is a dialog of the system's dialog class, found by class and caption.
constexpr char kDialogClassName[] = "#32770";
constexpr char kMainWindowCaption[] = "Tessary";

// A named mutex that every run of Tessary.exe holds from its start to its end, in this session.
// Setup and the uninstaller know a running copy by it: unlike the main window's class and
// caption, nothing else has it (the program's message boxes share both), and it is there also
// while no main window is (a command-line capture, a start that is still loading).
constexpr char kRunningMutexName[] = "Local\\Tessary.Running";

// Key-capture dialogs, in the order in which Keytrap gives them each key.
constexpr const char* kKeyDialogCaptions[] = {"Window Keys", "Screen Keys", "Area Keys", "Edit Keys"};
constexpr int kKeyDialogCount = 4;

// Registered window messages (RegisterWindowMessage names).
constexpr char kMsgNameKeyboard[] = "WM_MYKEYBOARD";      // Keytrap -> main window: a hot key
constexpr char kMsgNameLButtonDown[] = "WM_MYLBUTTONDOWN";  // registered by Keytrap at load
constexpr char kMsgNameLButtonUp[] = "WM_MYLBUTTONUP";
constexpr char kMsgNameTray[] = "WM_MYTRAY";    // the tray icon's notifications
constexpr char kMsgNameSave[] = "WM_MYSAVE";    // an edit window asks for its image to be saved
// WM_MYSAVE's wParam for the quick save (CTRL+S in the edit window); 0 is the Save with its dialog.
constexpr unsigned kEditQuickSave = 1;
constexpr char kMsgNamePrint[] = "WM_MYPRINT";  // an edit window asks for the image to be printed
