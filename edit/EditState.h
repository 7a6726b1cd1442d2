// The edit windows' records and shared state: five EditSlot records, one per possible edit
// window, and the globals that say which windows are open and which one is current. Start
// values are those the program has before the main dialog sets them up. Windows only.
#pragma once

#include "base/wintypes.h"
#include "framework/GdiOwners.h"
#include "image/EditHistory.h"
#include "image/PackedDib.h"

constexpr int kEditWindows = 5;

// One edit window's pictures and state. The slot owns what its two DCs hold and its latest
// colour-depth conversion: whatever replaces one of them releases the old one.
struct EditSlot {
    HWND m_hwndEdit = nullptr;       // the edit window that uses the slot
    bool m_bResized = false;         // the image was stretched with the Resize dialog
    bool m_bCropped = false;         // a crop selection gives the image its extent
    bool m_bResizeFromSel = true;    // the next Resize dialog proposes the size of m_rcSel
    bool m_bCropPending = true;      // the next paint crops both images to m_rcSel
    bool m_bStretchPending = false;  // the next paint stretches both images to m_cxNew x m_cyNew
    bool m_bPalette = false;         // the depth is 4 or 8 bits: saved with a colour table
    CBitmapSlot m_hdcView;           // the picture as the window shows it (its bitmap: m_hbmView)
    CBitmapSlot m_hdcFull;           // the same picture in full colour (its bitmap: m_hbmFull)
    RECT m_rcSel{};                  // selection: capture rectangle, crop selection or 0,0,cx,cy
    int m_cxNew = 0;                 // target size of a stretch
    int m_cyNew = 0;
    int m_cx = 0;                    // current image size; the client area follows it
    int m_cy = 0;
    int m_iShownDepth = 24;          // depth of the content last rendered
    int m_iDepth = 24;               // depth chosen for the slot: 4, 8, 16 or 24
    CDibBlock m_conversion;          // the latest colour-depth conversion of the full image
    const BYTE* m_lpBits = nullptr;  // its pixel bits (its header starts the block)
    bool m_bRedraw = false;          // the next paint re-renders even at the same depth
    CEditHistory m_history;          // the pictures before each change, for undo and redo
    int m_nStepMarkers = 0;          // numbered step markers drawn on the picture

    // Both images released: their DCs get their first bitmaps back.
    void ReleaseImages();
};

extern EditSlot* g_pEditSlots;              // the five records; NULL until the main dialog makes them
extern HWND g_hwndEdit[kEditWindows];       // edit window of each slot index; all NULL
extern bool g_abEditSlotUsed[kEditWindows];  // slot in use by an open edit window; false
extern int g_iCurEdit;                      // current slot; 0
extern int g_nEditWindows;                  // open edit windows, 0 to 5; 0
extern bool g_bEditLoop;                    // an Edit command's message loop runs; false
extern int g_cxEditFrame;                   // what an edit window adds around its client area; 0
extern int g_cyEditFrame;
extern bool g_bSaveFromEdit;                // the save under way came from an edit window; false

// ---- Resize target: an edit window's stretched size, which the main window's image takes ----
extern bool g_bResizedImage;  // the current image came from a stretched edit image; false
extern int g_cxResized;       // the size chosen in the Resize dialog; 0
extern int g_cyResized;
// A new capture command: the main window's image no longer comes from a stretched edit image.
void DropResizeTarget();

// The current slot, or null when there are no slots.
EditSlot* CurrentEditSlot();
