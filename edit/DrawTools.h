// The edit windows' drawing tools, chosen from the Draw menu (or a key) and drawn with the mouse
// on the picture at its real pixels: while the mouse is dragged the window shows an inverted
// band, and the release draws the shape into both of the slot's images as one step of the
// history. Escape while dragging, or a lost mouse capture, leaves the picture as it was. With no
// tool chosen the mouse does nothing in the window, as before. Windows only.
#pragma once

#include "base/wintypes.h"

// A new window on slot n starts with no tool.
void ResetDrawTools(int n);
// The Draw menu's commands; false for another id.
bool OnDrawCommand(HWND hwnd, WORD id);
// The window's mouse and keys while a tool is chosen; true when the message was the tool's.
bool OnDrawMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool OnDrawKey(HWND hwnd, WPARAM key);
// A character typed while a text is being placed; true when it was the text's.
bool OnDrawChar(HWND hwnd, WPARAM ch);
// A text being typed goes into the picture (before another command runs).
void EndDrawing(HWND hwnd);

// Pixelates area (client coordinates of the window, which are the picture's) in both images
// of the window's slot; the step goes into its history. False when nothing could be changed.
bool PixelateEditArea(HWND hwnd, RECT area);
