// The main dialog's owner-drawn buttons, its painting, the preview pane and its scroll bars.
#include "app/AppGlobals.h"
#include "app/MainDialog.h"
#include "app/PreviewRules.h"
#include "app/res/resource.h"
#include "framework/GdiOwners.h"

namespace {
// The part of the splash bitmap, from its top-left corner, that PaintPane scales to the pane,
// whatever size the pane has.
const int kSplashWidth = 387;
const int kSplashHeight = 326;

struct ButtonBitmaps {
    int id;
    int normal;
    int pressed;
};
const ButtonBitmaps kButtonBitmaps[] = {
    {IDCANCEL, IDB_QUIT, IDB_QUIT_DOWN},
    {IDC_CAPTURE_WINDOW, IDB_CAPTURE_WINDOW, IDB_CAPTURE_WINDOW_DOWN},
    {IDC_CAPTURE_SCREEN, IDB_CAPTURE_SCREEN, IDB_CAPTURE_SCREEN_DOWN},
    {IDC_SAVE_FILE, IDB_SAVE_FILE, IDB_SAVE_FILE_DOWN},
    {IDC_OPEN, IDB_OPEN, IDB_OPEN_DOWN},
    {IDC_PRINT, IDB_PRINT, IDB_PRINT_DOWN},
    {IDC_SELECT_AREA, IDB_SELECT_AREA, IDB_SELECT_AREA_DOWN},
    {IDC_EDIT, IDB_EDIT, IDB_EDIT_DOWN},
};

// Linear search of the table. A control without a row gets the blank button's bitmap, so
// OnDrawItem always has a resource id to load.
int ButtonBitmapId(int nIDCtl, bool pressed) {
    for (const ButtonBitmaps& b : kButtonBitmaps)
        if (b.id == nIDCtl) return pressed ? b.pressed : b.normal;
    return IDB_BUTTON_BLANK;
}

int Width(const RECT& rc) { return rc.right - rc.left; }
int Height(const RECT& rc) { return rc.bottom - rc.top; }

// Copies from g_hdcImage into the pane, realising the image's palette on a palette display.
void CopyImage(HWND hwndDialog, HDC hdcPane, int x, int y, int w, int h, int srcX, int srcY) {
    // Without a palette display or an image palette there is nothing to realise, and a plain copy
    // is enough.
    if (!g_bPaletteDevice || !g_hPalette) {
        BitBlt(hdcPane, x, y, w, h, g_hdcImage, srcX, srcY, SRCCOPY);
        return;
    }
    CWindowDcOwner dialogDc(hwndDialog, CWindowDcOwner::Client);
    CPaletteGuard inPane(hdcPane, g_hPalette, FALSE);
    CPaletteGuard inDialog(dialogDc, g_hPalette, FALSE);
    // All three realisations come before the copy, so that its colours are matched with the
    // palettes already in place.
    inPane.Realize();
    // No guard selects a palette here: this realises whichever one g_hdcImage already holds.
    RealizePalette(g_hdcImage);
    inDialog.Realize();
    BitBlt(hdcPane, x, y, w, h, g_hdcImage, srcX, srcY, SRCCOPY);
}
}  // namespace

LRESULT CMainDialog::CPreviewPane::OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The control paints first; drawn in the other order, the picture would be covered by the
    // control's own painting.
    LRESULT result = CallOriginal(message, wParam, lParam);
    if (message == WM_PAINT) {
        CWindowDcOwner pane(m_dialog.GetDlgItem(IDC_PREVIEW), CWindowDcOwner::Whole);
        // With true, a repaint of the pane alone leaves g_cxDraw and g_cyDraw as they were. The
        // pane's size is the one OnPaint last stored in m_rcPreview.
        m_dialog.PaintPane(pane, true);
    }
    return result;
}

void CMainDialog::PaintPane(HDC hdcPane, bool bLayoutDone) {
    if (!hdcPane) return;
    int pw = Width(m_rcPreview), ph = Height(m_rcPreview);
    // Either splash flag wins over a loaded image.
    if (g_bSplash || g_bStartSplash || !g_lpDib) {
        if (!g_bSplash && !g_bStartSplash) return;  // no image: the pane stays as it is
        g_hbmSplash.Reset(LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_SPLASH)));
        if (!g_hbmSplash) return;
        CDcOwner memory = CDcOwner::CompatibleWith(hdcPane);
        // Declared after the memory DC, so it is destroyed first, while that DC still exists.
        CSelectGuard splash(memory, g_hbmSplash);
        SetStretchBltMode(hdcPane, COLORONCOLOR);
        StretchBlt(hdcPane, 0, 0, pw, ph, memory, 0, 0, kSplashWidth, kSplashHeight, SRCCOPY);
        return;
    }
    int w = g_lpDib->bmiHeader.biWidth, h = g_lpDib->bmiHeader.biHeight;
    PreviewLayout layout = ComputePreviewLayout(pw, ph, w, h);
    if (!bLayoutDone) {
        g_cxDraw = layout.copyWidth;
        g_cyDraw = layout.copyHeight;
    }
    // The scroll offsets are source coordinates: with m_nHScrollPos at 40, image column 40 lands
    // on the pane's left edge. The full image size is asked for, and the pane's DC clips what
    // reaches past it.
    if (layout.scrollable) {
        CopyImage(m_hWnd, hdcPane, 0, 0, w, h, m_nHScrollPos, m_nVScrollPos);
        return;
    }
    // A smaller image sits on the dialog's face rather than on what the pane showed before.
    if (layout.destX > 0 || layout.destY > 0) {
        RECT pane = {0, 0, pw, ph};
        FillRect(hdcPane, &pane, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(hdcPane, &pane, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    // A 200 x 100 image in a 400 x 300 pane lands at (200 - 100, 150 - 50) = (100, 100).
    CopyImage(m_hWnd, hdcPane, layout.destX, layout.destY, layout.copyWidth, layout.copyHeight, 0, 0);
}

void CMainDialog::OnPaint() {
    {
        CPaletteGuard screenPalette(g_hdcScreen, g_hPalette, FALSE);
        screenPalette.Realize();
    }
    // Measured before any drawing, because PaintPane and DrawPreview take the pane's width and
    // height from it. The rectangle is in screen coordinates, so only its extents matter here.
    GetWindowRect(GetDlgItem(IDC_PREVIEW), &m_rcPreview);
    if (g_bSplash || g_bStartSplash) {
        CWindowDcOwner pane(GetDlgItem(IDC_PREVIEW), CWindowDcOwner::Whole);
        PaintPane(pane, false);
    } else {
        DrawPreview();
    }

    if (IsIconic()) {
        CPaintDcOwner paint(m_hWnd);
        SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.Get()), 0);
        RECT client;
        GetClientRect(m_hWnd, &client);
        // For example, a client width of 36 and an icon width of 32 give (36 - 32 + 1) / 2 = 2.
        int x = CentredIconOrigin(Width(client), GetSystemMetrics(SM_CXICON));
        int y = CentredIconOrigin(Height(client), GetSystemMetrics(SM_CYICON));
        DrawIcon(paint, x, y, m_hIcon);
    } else {
        // The default handling also validates the update region; without it Windows would keep
        // sending WM_PAINT.
        Default(WM_PAINT, 0, 0);
    }
}

void CMainDialog::DrawPreview() {
    if (!g_lpDib) return;
    // A paint of the whole dialog returns the view to the top-left corner, while a repaint through
    // CPreviewPane keeps the offsets.
    m_nHScrollPos = 0;
    m_nVScrollPos = 0;
    int pw = Width(m_rcPreview), ph = Height(m_rcPreview);
    int w = g_lpDib->bmiHeader.biWidth, h = g_lpDib->bmiHeader.biHeight;
    PreviewLayout layout = ComputePreviewLayout(pw, ph, w, h);
    // An image 900 high in a pane 300 high gives the range 0 to 600, and position 600 shows the
    // last 300 rows.
    m_ctlVScroll.SetScrollRange(0, layout.vRangeMax, TRUE);
    m_ctlHScroll.SetScrollRange(0, layout.hRangeMax, TRUE);
    m_ctlVScroll.SetScrollPos(0, TRUE);
    m_ctlHScroll.SetScrollPos(0, TRUE);
    m_ctlHScroll.ShowScrollBar(layout.showHScroll);
    m_ctlVScroll.ShowScrollBar(layout.showVScroll);
    m_bScrollable = layout.scrollable;

    CWindowDcOwner pane(GetDlgItem(IDC_PREVIEW), CWindowDcOwner::Whole);
    PaintPane(pane, false);
}

void CMainDialog::BlitScrolledPreview() {
    // m_bScrollable is DrawPreview's last answer, so an image that fits the pane is not redrawn by
    // a scroll message.
    if (!m_bScrollable || !g_lpDib) return;
    CWindowDcOwner pane(GetDlgItem(IDC_PREVIEW), CWindowDcOwner::Whole);
    CopyImage(m_hWnd, pane, 0, 0, g_lpDib->bmiHeader.biWidth, g_lpDib->bmiHeader.biHeight, m_nHScrollPos,
              m_nVScrollPos);
}

void CMainDialog::OnVScroll(int nCode, int nPos) {
    // The extent comes from the resized image when there is one, otherwise from the capture
    // rectangle. With 900 rows and a pane of 300 the limit is 600, so a line step from 598 stops
    // at 600 instead of 603.
    int extent = g_bResizedImage ? g_cyResized : Height(g_rcCapture);
    int limit = extent - Height(m_rcPreview);
    m_ctlVScroll.SetScrollPos(NextPreviewScrollPos(true, nCode, m_ctlVScroll.GetScrollPos(), nPos, limit), TRUE);
    // Read back from the bar, so that the copied part matches the position the bar really took.
    m_nVScrollPos = m_ctlVScroll.GetScrollPos();
    BlitScrolledPreview();
}

void CMainDialog::OnHScroll(int nCode, int nPos) {
    int extent = g_bResizedImage ? g_cxResized : Width(g_rcCapture);
    int limit = extent - Width(m_rcPreview);
    // Passing false selects the horizontal rule: the view moves while the thumb is dragged, and
    // its release changes nothing more.
    m_ctlHScroll.SetScrollPos(NextPreviewScrollPos(false, nCode, m_ctlHScroll.GetScrollPos(), nPos, limit), TRUE);
    m_nHScrollPos = m_ctlHScroll.GetScrollPos();
    BlitScrolledPreview();
}

void CMainDialog::OnDrawItem(int nIDCtl, const DRAWITEMSTRUCT* pItem) {
    if (!pItem || pItem->CtlType != ODT_BUTTON) return;
    HDC hdc = pItem->hDC;
    bool pressed = (pItem->itemState & ODS_SELECTED) != 0;
    CBitmapOwner bitmap(LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(ButtonBitmapId(nIDCtl, pressed))));
    // With a hollow brush the Rectangle calls below draw only outlines and leave the bitmap
    // visible.
    CSelectGuard brush(hdc, GetStockObject(NULL_BRUSH));
    if (bitmap) DrawButtonBitmap(hdc, bitmap, pItem->rcItem);

    const RECT& rc = pItem->rcItem;
    if (pItem->itemAction == ODA_SELECT) {
        CPenOwner pen(CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
        // Declared after the pen, so the selection ends before the pen is deleted; GDI does not
        // delete a pen still selected into a DC.
        CSelectGuard selected(hdc, pen);
        Rectangle(hdc, 0, 0, rc.right, rc.bottom);
    }
    if (pItem->itemAction == ODA_FOCUS || pItem->itemState == ODS_FOCUS) {
        CPenOwner pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
        CSelectGuard selected(hdc, pen);
        Rectangle(hdc, 0, 0, rc.right, rc.bottom);
    }
}

void CMainDialog::DrawButtonBitmap(HDC hdcItem, HBITMAP hbm, const RECT& rcItem) {
    BITMAP info{};
    // The bitmap's real size is the source extent, so a bitmap of any size is scaled to its
    // button. If it cannot be read, no bitmap is drawn.
    if (!GetObjectA(hbm, sizeof info, &info)) return;
    CDcOwner memory = CDcOwner::CompatibleWith(hdcItem);
    // The same mapping mode in both DCs keeps source and destination in the same logical units.
    SetMapMode(memory, GetMapMode(hdcItem));
    CSelectGuard selected(memory, hbm);
    SetStretchBltMode(hdcItem, COLORONCOLOR);
    StretchBlt(hdcItem, rcItem.left, rcItem.top, rcItem.right - rcItem.left, rcItem.bottom, memory, 0, 0,
               info.bmWidth, info.bmHeight, SRCCOPY);
}
