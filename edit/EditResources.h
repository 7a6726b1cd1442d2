// Resource identifiers of the edit windows: their menu 200 and the Resize dialog 201, which
// live in the program's resource script. Plain #defines only, so that windres reads this file.
#ifndef TESSARY_EDIT_EDITRESOURCES_H
#define TESSARY_EDIT_EDITRESOURCES_H

#define IDM_EDIT_WINDOW             200   // menu bar of the edit windows
#define IDD_RESIZE                  201   // Resize dialog

// Menu commands
#define IDM_EDIT_OPEN               57601
#define IDM_EDIT_SAVE               57603
#define IDM_EDIT_PRINT              57607
#define IDM_EDIT_QUIT               32775
#define IDM_EDIT_CROP               32771
#define IDM_EDIT_RESIZE             32772
#define IDM_EDIT_MIRROR             32808
#define IDM_EDIT_ROTATE             32809
#define IDM_EDIT_DEPTH_4            32807
#define IDM_EDIT_DEPTH_8            32801
#define IDM_EDIT_DEPTH_16           32802
#define IDM_EDIT_DEPTH_24           32803
#define IDM_EDIT_UNDO               33001
#define IDM_EDIT_REDO               33002
#define IDM_DRAW_NONE               33010
#define IDM_DRAW_PIXELATE           33011
#define IDM_DRAW_RECTANGLE          33012
#define IDM_DRAW_ELLIPSE            33013
#define IDM_DRAW_LINE               33014
#define IDM_DRAW_ARROW              33015
#define IDM_DRAW_PEN                33016
#define IDM_DRAW_HIGHLIGHTER        33017
#define IDM_DRAW_TEXT               33018
#define IDM_DRAW_STEP               33019
#define IDM_DRAW_RED                33030
#define IDM_DRAW_YELLOW             33031
#define IDM_DRAW_GREEN              33032
#define IDM_DRAW_BLUE               33033
#define IDM_DRAW_BLACK              33034
#define IDM_DRAW_WHITE              33035
#define IDM_DRAW_COLOUR             33036
#define IDM_DRAW_THIN               33040
#define IDM_DRAW_MEDIUM             33041
#define IDM_DRAW_THICK              33042
#define IDM_DRAW_BLOCK_8            33050
#define IDM_DRAW_BLOCK_16           33051
#define IDM_DRAW_BLOCK_32           33052

// Resize dialog fields
#define IDC_RESIZE_WIDTH            1062
#define IDC_RESIZE_HEIGHT           1063

#endif  // TESSARY_EDIT_EDITRESOURCES_H
