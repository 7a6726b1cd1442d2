/*
 * Holds the state the edit windows share, and releases a slot's pictures, conversion and history
 * together.
 */
#include "edit/EditState.h"

EditSlot* g_pEditSlots = nullptr;
HWND g_hwndEdit[kEditWindows] = {};
bool g_abEditSlotUsed[kEditWindows] = {};
int g_iCurEdit = 0;
int g_nEditWindows = 0;
bool g_bEditLoop = false;
int g_cxEditFrame = 0;
int g_cyEditFrame = 0;
bool g_bSaveFromEdit = false;

bool g_bResizedImage = false;
int g_cxResized = 0;
int g_cyResized = 0;

void DropResizeTarget() { g_bResizedImage = false; }

void EditSlot::ReleaseImages() {
    m_hdcView.Put(CBitmapOwner());
    m_hdcFull.Put(CBitmapOwner());
    m_conversion.Reset();
    // It pointed into the block just released.
    m_lpBits = nullptr;
    m_history.Clear();
}

// Relies on g_iCurEdit staying within 0 to 4; EditSlotIndex turns 0xFFFF into 4.
EditSlot* CurrentEditSlot() { return g_pEditSlots ? &g_pEditSlots[g_iCurEdit] : nullptr; }
