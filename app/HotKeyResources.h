// Resource numbers of the Customize Keys dialog and the four key-capture dialogs, whose
// templates are app/res/HotKeyDialogs.rc. Plain #defines only, so that windres reads this file.
#ifndef TESSARY_APP_HOTKEYRESOURCES_H
#define TESSARY_APP_HOTKEYRESOURCES_H

#define IDD_CUSTOMIZE_KEYS          205
#define IDD_SCREEN_KEYS             206
#define IDD_WINDOW_KEYS             207
#define IDD_AREA_KEYS               208
#define IDD_EDIT_KEYS               209

// Customize Keys: a button per kind, and the label that shows the kind's display text. The
// labels follow the kind order; the key-capture dialogs set them by these numbers.
#define IDC_SCREEN_KEYS_BUTTON      1071
#define IDC_WINDOW_KEYS_BUTTON      1072
#define IDC_AREA_KEYS_BUTTON        1079
#define IDC_EDIT_KEYS_BUTTON        1080
#define IDC_SCREEN_KEYS_TEXT        1081
#define IDC_WINDOW_KEYS_TEXT        1082
#define IDC_AREA_KEYS_TEXT          1083
#define IDC_EDIT_KEYS_TEXT          1084

// Key-capture dialogs: the label that shows the keys entered, one number per dialog.
#define IDC_SCREEN_KEYS_LABEL       1073
#define IDC_WINDOW_KEYS_LABEL       1074
#define IDC_AREA_KEYS_LABEL         1078
#define IDC_EDIT_KEYS_LABEL         1082
// Hidden static controls that the templates carry and nothing shows.
#define IDC_KEYS_HIDDEN_1           1075
#define IDC_KEYS_HIDDEN_2           1076
#define IDC_KEYS_HIDDEN_3           1077
#define IDC_KEYS_HIDDEN_SCREEN      1083

#endif // TESSARY_APP_HOTKEYRESOURCES_H
