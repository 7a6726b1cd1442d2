// The edit window's File menu: Open replaces the slot's image with a BMP or PNG file; Save hands the
// image to the main window, which saves it with its own Save command; Print asks the main
// window to print its own image.
#include "edit/EditCommands.h"

#include "base/ClickSound.h"
#include "base/WindowNames.h"
#include "capture/CaptureState.h"
#include "edit/EditWindow.h"
#include "image/BmpOpen.h"
#include "image/PngOpen.h"
#include "image/Globals.h"
#include "image/GlobalsWin.h"

#include <initializer_list>
#include <string>

void OnEditOpen() {
    PlayClickSound();
    std::string path;
    const EditHost& host = GetEditHost();
    if (!host.runOpenDialog || !host.runOpenDialog(&path)) return;
    CDibBlock block = OpenImageFile(path);
    if (!block) return;  // the user has been told why; the slot is unchanged
    EditSlot* slot = CurrentEditSlot();
    if (!slot) return;
    const auto* info = static_cast<const BITMAPINFO*>(DibLock(block.Get()));
    const int w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
    for (CBitmapSlot* image : {&slot->m_hdcView, &slot->m_hdcFull}) {
        image->Put(CompatibleBitmap(g_hdcScreen, w, h));
        SetStretchBltMode(*image, COLORONCOLOR);
        StretchDIBits(*image, 0, 0, w, h, 0, 0, w, h, DibBits(&info->bmiHeader), info, DIB_RGB_COLORS, SRCCOPY);
    }
    DibUnlock(block.Get());
    slot->m_cx = w;
    slot->m_cy = h;
    SetWindowPos(g_hwndEdit[g_iCurEdit], nullptr, 0, 0, w + g_cxEditFrame, h + g_cyEditFrame, SWP_NOMOVE);
}

void OnEditSave(bool bQuick) {
    EditSlot* slot = CurrentEditSlot();
    const EditHost& host = GetEditHost();
    if (!slot || !host.hwndMain) return;
    g_bResizedImage = slot->m_bResized;
    g_iColorDepth = slot->m_iDepth;
    if (host.checkMainDepth) host.checkMainDepth(slot->m_iDepth);
    g_cxDraw = slot->m_cx;
    g_cyDraw = slot->m_cy;
    static const UINT uMsgSave = RegisterWindowMessageA(kMsgNameSave);
    PostMessageA(host.hwndMain, uMsgSave, bQuick ? kEditQuickSave : 0, 0);
}

void OnEditPrint() {
    static const UINT uMsgPrint = RegisterWindowMessageA(kMsgNamePrint);
    if (GetEditHost().hwndMain) PostMessageA(GetEditHost().hwndMain, uMsgPrint, 0, 0);
}
