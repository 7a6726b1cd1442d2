// The edit window's painting and menu commands, each in the file of its subject. Every command
// works on the slot of its window, which the window procedure makes current (g_iCurEdit) before
// it runs; Crop makes it current itself.
#pragma once

#include "base/wintypes.h"
#include "edit/EditState.h"

// EditPaint.cpp: painting (crop and stretch steps included) and the colour-depth commands.
void PaintEditWindow(HWND hwnd);
void OnEditDepthCommand(HWND hwnd, WORD id);
// The slot's full image converted at its depth; the slot keeps the conversion. False when it
// could not be made.
bool ConvertSlotImage(EditSlot& slot);

// Crop.cpp
void OnEditCrop(HWND hwnd);
void ApplyCrop(EditSlot& slot);

// Resize.cpp: the Resize dialog (and the number field class it needs) and the stretch step.
void RegisterNumberFieldClass(HINSTANCE hInstance);
void OnEditResize(HWND hwnd);
void ApplyStretch(EditSlot& slot, HDC hdcWindow);

// MirrorRotate.cpp
void OnEditMirror(HWND hwnd);
void OnEditRotate(HWND hwnd);

// EditFile.cpp
void OnEditOpen(HWND hwnd);
// bQuick: the main window's quick save (CTRL+S), else its Save with the dialog.
void OnEditSave(bool bQuick = false);
void OnEditPrint(HWND hwnd);

// EditClipboard.cpp: CTRL+C, the window's picture to the clipboard at its slot's depth.
bool OnEditCopy(HWND hwnd);
