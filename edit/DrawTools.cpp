#include "edit/DrawTools.h"

#include "edit/EditCommands.h"
#include "edit/EditWindow.h"
#include "edit/Undo.h"
#include "image/ArrowHead.h"
#include "image/GlobalsWin.h"
#include "image/Pixelate.h"
#include "image/ScreenConvert.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

enum Tool { kNoTool, kPixelate, kRectangle, kEllipse, kLine, kArrow, kPen, kHighlighter, kText, kStep };

const COLORREF kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0);

struct ToolState {
    Tool tool = kNoTool;
    COLORREF colour = kRed;
    int width = 3;
    bool dragging = false;
    POINT anchor{};
    POINT last{};
    RECT band{};       // the band on the screen now (empty: none)
    bool line = false;  // the band is a line from anchor to last
    std::unique_ptr<CEditChange> stroke;  // a pen's or highlighter's picture before its stroke
    bool typing = false;  // a text is being typed at typedAt
    POINT typedAt{};
    std::wstring text;  // UTF-16, as the keyboard and the input method give it
    int block = kPixelateBlock;  // pixelate's block size
};
ToolState s_tools[kEditWindows];

struct ToolItem {
    WORD id;
    Tool tool;
    WPARAM key;  // the key that chooses it
};
const ToolItem kToolItems[] = {
    {IDM_DRAW_NONE, kNoTool, 'N'},       {IDM_DRAW_RECTANGLE, kRectangle, 'R'}, {IDM_DRAW_ELLIPSE, kEllipse, 'E'},
    {IDM_DRAW_LINE, kLine, 'L'},         {IDM_DRAW_ARROW, kArrow, 'A'},         {IDM_DRAW_PEN, kPen, 'P'},
    {IDM_DRAW_HIGHLIGHTER, kHighlighter, 'H'}, {IDM_DRAW_TEXT, kText, 'T'}, {IDM_DRAW_STEP, kStep, 'S'},
    {IDM_DRAW_PIXELATE, kPixelate, 'X'},
};

struct ColourItem {
    WORD id;
    COLORREF colour;
};
const ColourItem kColourItems[] = {
    {IDM_DRAW_RED, kRed},
    {IDM_DRAW_YELLOW, kYellow},
    {IDM_DRAW_GREEN, RGB(0, 255, 0)},
    {IDM_DRAW_BLUE, RGB(0, 0, 255)},
    {IDM_DRAW_BLACK, RGB(0, 0, 0)},
    {IDM_DRAW_WHITE, RGB(255, 255, 255)},
};

struct WidthItem {
    WORD id;
    int width;
};
const WidthItem kWidthItems[] = {{IDM_DRAW_THIN, 1}, {IDM_DRAW_MEDIUM, 3}, {IDM_DRAW_THICK, 6}};

// Pixelate's block sizes: larger blocks leave less of small text for de-pixelation to guess from.
const WidthItem kBlockItems[] = {{IDM_DRAW_BLOCK_8, 8}, {IDM_DRAW_BLOCK_16, 16}, {IDM_DRAW_BLOCK_32, 32}};

// The highlighter's stroke is this many times the line width.
const int kHighlighterScale = 5;
// Texts and step markers.
const wchar_t kDrawFontName[] = L"Tahoma";
const int kTextHeight = 20;
const int kStepRadius = 12;
const int kStepTextHeight = 15;

int SlotIndex(HWND hwnd) { return EditSlotIndex(hwnd); }

EditSlot* SlotOf(HWND hwnd) { return g_pEditSlots && IsWindow(hwnd) ? &g_pEditSlots[SlotIndex(hwnd)] : nullptr; }

void CheckColour(HWND hwnd, COLORREF colour) {
    if (HMENU menu = GetMenu(hwnd))
        for (const ColourItem& item : kColourItems)
            CheckMenuItem(menu, item.id, MF_BYCOMMAND | (item.colour == colour ? MF_CHECKED : MF_UNCHECKED));
}

void EndTyping(HWND hwnd, ToolState& state, bool keep);

void Choose(HWND hwnd, Tool tool) {
    ToolState& state = s_tools[SlotIndex(hwnd)];
    EndTyping(hwnd, state, true);
    state.tool = tool;
    if (tool == kHighlighter && state.colour == kRed) {
        state.colour = kYellow;  // a highlighter is yellow until another colour is chosen
        CheckColour(hwnd, state.colour);
    }
    if (HMENU menu = GetMenu(hwnd))
        for (const ToolItem& item : kToolItems)
            CheckMenuItem(menu, item.id, MF_BYCOMMAND | (item.tool == tool ? MF_CHECKED : MF_UNCHECKED));
}

void ChooseColour(HWND hwnd, COLORREF colour) {
    s_tools[SlotIndex(hwnd)].colour = colour;
    CheckColour(hwnd, colour);
}

// The platform's colour dialog, starting from the colour in use.
void AskColour(HWND hwnd) {
    static COLORREF custom[16] = {};
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = hwnd;
    cc.rgbResult = s_tools[SlotIndex(hwnd)].colour;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (ChooseColorA(&cc)) ChooseColour(hwnd, cc.rgbResult);
}

void CheckOne(HWND hwnd, const WidthItem (&items)[3], int value) {
    if (HMENU menu = GetMenu(hwnd))
        for (const WidthItem& item : items)
            CheckMenuItem(menu, item.id, MF_BYCOMMAND | (item.width == value ? MF_CHECKED : MF_UNCHECKED));
}

void ChooseWidth(HWND hwnd, int width) {
    s_tools[SlotIndex(hwnd)].width = width;
    CheckOne(hwnd, kWidthItems, width);
}

void ChooseBlock(HWND hwnd, int block) {
    s_tools[SlotIndex(hwnd)].block = block;
    CheckOne(hwnd, kBlockItems, block);
}

// ---- Drawing into a DC (both of the slot's images get the same calls) ----

// One drawing: a shape from a to b, a piece of a stroke, a text at a, or a step marker at a.
struct Mark {
    Tool tool;
    POINT a, b;
    COLORREF colour;
    int width;
    int number;           // a step marker's
    const wchar_t* text;  // a text's, with its length
    int length;
};

// A rectangle or ellipse over the pixels from a to b, both included.
__attribute__((noinline)) void DrawBox(HDC dc, Tool tool, RECT box, COLORREF colour, int width) {
    CPenOwner pen(CreatePen(PS_SOLID, width, colour));
    CSelectGuard withPen(dc, pen);
    CSelectGuard noFill(dc, GetStockObject(NULL_BRUSH));
    if (tool == kRectangle) Rectangle(dc, box.left, box.top, box.right + 1, box.bottom + 1);
    else Ellipse(dc, box.left, box.top, box.right + 1, box.bottom + 1);
}

__attribute__((noinline)) void DrawLine(HDC dc, Tool tool, POINT a, POINT b, COLORREF colour, int width) {
    CPenOwner pen(CreatePen(PS_SOLID, width, colour));
    CSelectGuard withPen(dc, pen);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    ArrowHead head;
    if (tool != kArrow || !MakeArrowHead(a, b, width, &head)) return;
    CBrushOwner fill(CreateSolidBrush(colour));
    CPenOwner edge(CreatePen(PS_SOLID, 1, colour));
    CSelectGuard withFill(dc, fill);
    CSelectGuard withEdge(dc, edge);
    const POINT corners[3] = {head.tip, head.left, head.right};
    Polygon(dc, corners, 3);
}

// One piece of a pen's or highlighter's stroke. The highlighter is a wide pen whose colour is
// combined with what lies under it by AND (R2_MASKPEN): dark text under it stays dark.
__attribute__((noinline)) void DrawStroke(HDC dc, Tool tool, POINT a, POINT b, COLORREF colour, int width) {
    const bool highlighter = tool == kHighlighter;
    CPenOwner pen(CreatePen(PS_SOLID, highlighter ? width * kHighlighterScale : width, colour));
    CSelectGuard withPen(dc, pen);
    const int mode = SetROP2(dc, highlighter ? R2_MASKPEN : R2_COPYPEN);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    if (a.x == b.x && a.y == b.y) LineTo(dc, b.x + 1, b.y);  // a dot: LineTo draws no point of its own
    SetROP2(dc, mode);
}

// The mouse's point, also outside the window while a drag holds the mouse.
POINT MousePoint(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// The point held inside the picture: a shape's corner dragged beyond it lies on its edge.
POINT Held(const EditSlot& slot, LPARAM lParam) {
    const POINT p = MousePoint(lParam);
    return POINT{std::min<LONG>(std::max<LONG>(p.x, 0), slot.m_cx), std::min<LONG>(std::max<LONG>(p.y, 0), slot.m_cy)};
}

RECT Ordered(POINT a, POINT b) { return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}; }

// The band's four one-pixel lines inverted in the window: drawn once it shows, again it goes.
void InvertBand(HWND hwnd, const RECT& rc) {
    if (IsRectEmpty(&rc)) return;
    CWindowDcOwner dc(hwnd, CWindowDcOwner::Client);
    if (!dc.Get()) return;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    PatBlt(dc, rc.left, rc.top, w, 1, DSTINVERT);
    if (h > 1) PatBlt(dc, rc.left, rc.bottom - 1, w, 1, DSTINVERT);
    if (h > 2) {
        PatBlt(dc, rc.left, rc.top + 1, 1, h - 2, DSTINVERT);
        if (w > 1) PatBlt(dc, rc.right - 1, rc.top + 1, 1, h - 2, DSTINVERT);
    }
}

// The one font of texts and step markers: bold, without smoothing, so that every pixel is
// the colour or the picture. Of no one character set: the system finds the characters of any
// script in it or in the fonts it links to it.
CGdiOwner<HFONT> MakeFont(int height) {
    return CGdiOwner<HFONT>(CreateFontW(-height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                        CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, kDrawFontName));
}

__attribute__((noinline)) void DrawTypedText(HDC dc, POINT at, const wchar_t* text, int length, COLORREF colour) {
    CGdiOwner<HFONT> font = MakeFont(kTextHeight);
    CSelectGuard withFont(dc, font);
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF old = SetTextColor(dc, colour);
    TextOutW(dc, at.x, at.y, text, length);
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
}

RECT StepMarkerBox(POINT at) { return RECT{at.x - kStepRadius, at.y - kStepRadius, at.x + kStepRadius + 1, at.y + kStepRadius + 1}; }

// A filled circle centred on at with the number in it, white (black on a light colour).
__attribute__((noinline)) void DrawStepMarker(HDC dc, POINT at, int number, COLORREF colour) {
    const int r = kStepRadius;
    {
        CBrushOwner fill(CreateSolidBrush(colour));
        CPenOwner edge(CreatePen(PS_SOLID, 1, colour));
        CSelectGuard withFill(dc, fill);
        CSelectGuard withEdge(dc, edge);
        Ellipse(dc, at.x - r, at.y - r, at.x + r + 1, at.y + r + 1);
    }
    const bool light = GetRValue(colour) + GetGValue(colour) + GetBValue(colour) > 3 * 160;
    CGdiOwner<HFONT> font = MakeFont(kStepTextHeight);
    CSelectGuard withFont(dc, font);
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF old = SetTextColor(dc, light ? RGB(0, 0, 0) : RGB(255, 255, 255));
    char digits[12];
    const int length = wsprintfA(digits, "%d", number);
    RECT box = StepMarkerBox(at);
    DrawTextA(dc, digits, length, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
}

// The inverted line of a line or arrow being dragged: drawn once it shows, again it goes.
void InvertLine(HWND hwnd, POINT a, POINT b) {
    CWindowDcOwner dc(hwnd, CWindowDcOwner::Client);
    if (!dc.Get()) return;
    const int mode = SetROP2(dc, R2_NOT);
    CSelectGuard withPen(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
    SetROP2(dc, mode);
}

void MoveBand(HWND hwnd, ToolState& state, const RECT& to) {
    InvertBand(hwnd, state.band);
    state.band = to;
    InvertBand(hwnd, state.band);
}

void MoveLine(HWND hwnd, ToolState& state, POINT to, bool show) {
    if (state.line) InvertLine(hwnd, state.anchor, state.last);
    state.last = to;
    state.line = show;
    if (state.line) InvertLine(hwnd, state.anchor, state.last);
}

void DrawMark(HDC dc, const Mark& m) {
    switch (m.tool) {
    case kRectangle:
    case kEllipse: {
        const RECT box = {std::min(m.a.x, m.b.x), std::min(m.a.y, m.b.y), std::max(m.a.x, m.b.x), std::max(m.a.y, m.b.y)};
        DrawBox(dc, m.tool, box, m.colour, m.width);
        break;
    }
    case kLine:
    case kArrow: DrawLine(dc, m.tool, m.a, m.b, m.colour, m.width); break;
    case kPen:
    case kHighlighter: DrawStroke(dc, m.tool, m.a, m.b, m.colour, m.width); break;
    case kText: DrawTypedText(dc, m.a, m.text, m.length, m.colour); break;
    case kStep: DrawStepMarker(dc, m.a, m.number, m.colour); break;
    default: break;
    }
}

// The pixels a text's glyphs cover, found by drawing it in black on a white copy of the
// picture's size: its extent does not bound them (a shaped script's marks, the wider glyphs of
// a font linked in for missing characters), and undo must keep every one. Empty when nothing
// is drawn; the whole picture when the copy cannot be made.
RECT TextInk(HDC dc, const Mark& m) {
    BITMAP bm = {};
    const HGDIOBJ picture = GetCurrentObject(dc, OBJ_BITMAP);
    if (!picture || !GetObjectA(picture, sizeof bm, &bm)) return RECT{};
    const int w = bm.bmWidth, h = bm.bmHeight;
    const RECT whole = {0, 0, w, h};
    CBitmapOwner mono(CreateBitmap(w, h, 1, 1, nullptr));
    CDcOwner work = CDcOwner::CompatibleWith(dc);
    const size_t stride = static_cast<size_t>((w + 15) / 16) * 2;  // a row's bytes, WORD aligned
    std::vector<BYTE> bits;
    if (!mono || !work) return whole;
    try {
        bits.resize(stride * static_cast<size_t>(h));
    } catch (const std::bad_alloc&) {
        return whole;
    }
    {
        CSelectGuard selected(work, mono);
        PatBlt(work, 0, 0, w, h, WHITENESS);
        DrawTypedText(work, m.a, m.text, m.length, RGB(0, 0, 0));
    }
    if (GetBitmapBits(mono, static_cast<LONG>(bits.size()), bits.data()) == 0) return whole;
    RECT ink = {w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        const BYTE* row = &bits[static_cast<size_t>(y) * stride];
        for (int x = 0; x < w; x += 8) {
            if (row[x / 8] == 0xFF) continue;  // eight white pixels (a row's last byte: and its padding)
            for (int i = x; i < std::min(w, x + 8); ++i)
                if (!(row[i / 8] & (0x80 >> (i % 8)))) {
                    ink.left = std::min<LONG>(ink.left, i);
                    ink.right = std::max<LONG>(ink.right, i + 1);
                    ink.top = std::min<LONG>(ink.top, y);
                    ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                }
        }
    }
    return ink.left < ink.right ? ink : RECT{};
}

// Every pixel the mark may change (the pens' ends and joins, a text's overhangs and the fonts
// that stand in for missing characters included), for the history to keep.
RECT MarkArea(HDC dc, const Mark& m) {
    RECT area = Ordered(m.a, m.b);
    ++area.right, ++area.bottom;  // both corners are pixels of the mark; a dot reaches one beyond
    int margin = m.width / 2 + 2;
    switch (m.tool) {
    case kArrow: {
        ArrowHead head;
        if (MakeArrowHead(m.a, m.b, m.width, &head))
            for (const POINT& p : {head.tip, head.left, head.right}) {
                const RECT corner = {p.x, p.y, p.x + 1, p.y + 1};
                UnionRect(&area, &area, &corner);
            }
        break;
    }
    case kPen:
    case kHighlighter:
        margin = (m.tool == kHighlighter ? m.width * kHighlighterScale : m.width) / 2 + 2;
        break;
    case kText: {
        CGdiOwner<HFONT> font = MakeFont(kTextHeight);
        CSelectGuard withFont(dc, font);
        SIZE size = {};
        GetTextExtentPoint32W(dc, m.text, m.length, &size);
        area = RECT{m.a.x, m.a.y, m.a.x + size.cx, m.a.y + size.cy};
        InflateRect(&area, kTextHeight, kTextHeight);
        const RECT ink = TextInk(dc, m);
        if (!IsRectEmpty(&ink)) UnionRect(&area, &area, &ink);
        margin = 1;
        break;
    }
    case kStep: {
        CGdiOwner<HFONT> font = MakeFont(kStepTextHeight);
        CSelectGuard withFont(dc, font);
        char digits[12];
        const int length = wsprintfA(digits, "%d", m.number);
        SIZE size = {};
        GetTextExtentPoint32A(dc, digits, length, &size);
        area = StepMarkerBox(m.a);
        const RECT text = {m.a.x - size.cx / 2 - 1, m.a.y - size.cy / 2 - 1, m.a.x + size.cx / 2 + 2, m.a.y + size.cy / 2 + 2};
        UnionRect(&area, &area, &text);
        margin = kStepTextHeight / 2;
        break;
    }
    default: break;
    }
    InflateRect(&area, margin, margin);
    return area;
}

// Both images get the drawing, and the window shows it.
void DrawIntoSlot(HWND hwnd, EditSlot& slot, const Mark& mark) {
    DrawMark(slot.m_hdcView, mark);
    DrawMark(slot.m_hdcFull, mark);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

Mark MarkOf(const ToolState& state, POINT a, POINT b) {
    return Mark{state.tool, a, b, state.colour, state.width, 0, nullptr, 0};
}

// The drag ends: the band goes, the mouse is let go.
void EndDrag(HWND hwnd, ToolState& state) {
    MoveBand(hwnd, state, RECT{});
    MoveLine(hwnd, state, state.last, false);
    state.dragging = false;
    if (GetCapture() == hwnd) ReleaseCapture();
}

// A drag given up: a stroke drawn so far goes.
void CancelDrag(HWND hwnd, ToolState& state) {
    EndDrag(hwnd, state);
    if (state.stroke) {
        state.stroke->Revert();
        state.stroke.reset();
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

// A piece of the stroke under way, its place kept for the history first.
void DrawStrokePiece(HWND hwnd, EditSlot& slot, ToolState& state, POINT from, POINT to) {
    const Mark mark = MarkOf(state, from, to);
    if (state.stroke) state.stroke->Cover(MarkArea(slot.m_hdcView, mark));
    DrawIntoSlot(hwnd, slot, mark);
}

void Finish(HWND hwnd, EditSlot& slot, ToolState& state, POINT end) {
    const POINT a = state.anchor;
    const RECT area = Ordered(a, end);
    EndDrag(hwnd, state);
    switch (state.tool) {
    case kPixelate: PixelateEditArea(hwnd, area); break;
    case kRectangle:
    case kEllipse:
    case kLine:
    case kArrow: {
        const Mark mark = MarkOf(state, a, end);
        CEditChange change(hwnd, MarkArea(slot.m_hdcView, mark));
        DrawIntoSlot(hwnd, slot, mark);
        change.CommitAlways();
        break;
    }
    case kPen:
    case kHighlighter:
        if (state.stroke) {
            state.stroke->CommitAlways();
            state.stroke.reset();
        }
        break;
    default: break;
    }
}

// The text typed so far, shown in the window over the picture (not yet in it).
void ShowTyping(HWND hwnd, const ToolState& state) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    CWindowDcOwner dc(hwnd, CWindowDcOwner::Client);
    if (!dc.Get()) return;
    const std::wstring shown = state.text + L"|";
    DrawTypedText(dc, state.typedAt, shown.c_str(), static_cast<int>(shown.size()), state.colour);
}

// The typed text goes into the picture (nothing for an empty text).
void EndTyping(HWND hwnd, ToolState& state, bool keep) {
    if (!state.typing) return;
    state.typing = false;
    EditSlot* slot = SlotOf(hwnd);
    if (keep && slot && !state.text.empty()) {
        Mark mark = MarkOf(state, state.typedAt, state.typedAt);
        mark.tool = kText;
        mark.text = state.text.c_str();
        mark.length = static_cast<int>(state.text.size());
        CEditChange change(hwnd, MarkArea(slot->m_hdcView, mark));
        DrawIntoSlot(hwnd, *slot, mark);
        change.CommitAlways();
    }
    state.text.clear();
    InvalidateRect(hwnd, nullptr, FALSE);
}

void PlaceStepMarker(HWND hwnd, EditSlot& slot, ToolState& state, POINT at) {
    Mark mark = MarkOf(state, at, at);
    mark.tool = kStep;
    mark.number = slot.m_nStepMarkers + 1;  // an undone marker's number is given again
    CEditChange change(hwnd, MarkArea(slot.m_hdcView, mark));
    slot.m_nStepMarkers = mark.number;
    DrawIntoSlot(hwnd, slot, mark);
    change.CommitAlways();
}

bool IsStroke(Tool tool) { return tool == kPen || tool == kHighlighter; }

bool IsHighSurrogate(WPARAM c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(WPARAM c) { return c >= 0xDC00 && c < 0xE000; }
// What goes into a text: every UTF-16 unit but the control characters.
bool IsTypedCharacter(WPARAM c) { return c >= 0x20 && c <= 0xFFFF && c != 0x7F && !(c >= 0x80 && c < 0xA0); }
bool IsLine(Tool tool) { return tool == kLine || tool == kArrow; }

}  // namespace

void ResetDrawTools(int n) {
    if (n < 0 || n >= kEditWindows) return;
    s_tools[n].stroke.reset();
    s_tools[n] = ToolState{};
}

bool OnDrawCommand(HWND hwnd, WORD id) {
    if (!g_pEditSlots || !IsWindow(hwnd)) return false;
    for (const ToolItem& item : kToolItems)
        if (item.id == id) {
            Choose(hwnd, item.tool);
            return true;
        }
    for (const ColourItem& item : kColourItems)
        if (item.id == id) {
            ChooseColour(hwnd, item.colour);
            return true;
        }
    for (const WidthItem& item : kWidthItems)
        if (item.id == id) {
            ChooseWidth(hwnd, item.width);
            return true;
        }
    for (const WidthItem& item : kBlockItems)
        if (item.id == id) {
            ChooseBlock(hwnd, item.width);
            return true;
        }
    if (id == IDM_DRAW_COLOUR) {
        AskColour(hwnd);
        return true;
    }
    return false;
}

bool OnDrawMouse(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    EditSlot* slot = SlotOf(hwnd);
    if (!slot) return false;
    ToolState& state = s_tools[SlotIndex(hwnd)];
    switch (message) {
    case WM_LBUTTONDOWN: {
        if (state.tool == kNoTool || state.dragging) return false;
        if (state.tool == kText) {
            EndTyping(hwnd, state, true);
            state.typing = true;
            state.typedAt = Held(*slot, lParam);
            ShowTyping(hwnd, state);
            return true;
        }
        if (state.tool == kStep) {
            PlaceStepMarker(hwnd, *slot, state, Held(*slot, lParam));
            return true;
        }
        state.dragging = true;
        state.anchor = state.last = IsStroke(state.tool) ? MousePoint(lParam) : Held(*slot, lParam);
        state.band = RECT{};
        state.line = false;
        SetCapture(hwnd);
        if (IsStroke(state.tool)) {
            state.stroke.reset(new CEditChange(hwnd, RECT{}));  // its places are kept as it goes
            DrawStrokePiece(hwnd, *slot, state, state.anchor, state.anchor);
        }
        return true;
    }
    case WM_MOUSEMOVE: {
        if (!state.dragging) return false;
        if (IsStroke(state.tool)) {
            // The stroke follows the mouse beyond the picture, which clips it: it does not run
            // along the edge.
            const POINT from = state.last, to = MousePoint(lParam);
            state.last = to;
            DrawStrokePiece(hwnd, *slot, state, from, to);
            return true;
        }
        const POINT to = Held(*slot, lParam);
        if (IsLine(state.tool)) {
            MoveLine(hwnd, state, to, true);
        } else {
            MoveBand(hwnd, state, Ordered(state.anchor, to));
            state.last = to;
        }
        return true;
    }
    case WM_LBUTTONUP:
        if (!state.dragging) return false;
        if (IsStroke(state.tool)) {
            const POINT from = state.last, to = MousePoint(lParam);
            if (from.x != to.x || from.y != to.y) DrawStrokePiece(hwnd, *slot, state, from, to);
        }
        Finish(hwnd, *slot, state, Held(*slot, lParam));
        return true;
    case WM_CAPTURECHANGED:
        // Taken by another window (a menu, a dialog): the drag is dropped.
        if (!state.dragging || reinterpret_cast<HWND>(lParam) == hwnd) return false;
        state.dragging = false;
        CancelDrag(hwnd, state);
        return true;
    default:
        return false;
    }
}

bool OnDrawKey(HWND hwnd, WPARAM key) {
    if (!g_pEditSlots || !IsWindow(hwnd)) return false;
    ToolState& state = s_tools[SlotIndex(hwnd)];
    if (state.dragging) {
        if (key == VK_ESCAPE) CancelDrag(hwnd, state);  // the picture stays as it was
        return true;
    }
    if (state.typing) return true;  // the keys are the text's (its characters come as WM_CHAR)
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    for (const ToolItem& item : kToolItems)
        if (item.key == key) {
            Choose(hwnd, item.tool);
            return true;
        }
    return false;
}

bool OnDrawChar(HWND hwnd, WPARAM ch) {
    if (!g_pEditSlots || !IsWindow(hwnd)) return false;
    ToolState& state = s_tools[SlotIndex(hwnd)];
    if (!state.typing) return false;
    if (ch == '\r') {
        EndTyping(hwnd, state, true);
    } else if (ch == 27) {
        EndTyping(hwnd, state, false);  // Escape: no text
    } else if (ch == '\b') {
        // A character beyond the first plane is two units: both go.
        if (!state.text.empty() && IsLowSurrogate(state.text.back()) && state.text.size() >= 2 &&
            IsHighSurrogate(state.text[state.text.size() - 2]))
            state.text.pop_back();
        if (!state.text.empty()) state.text.pop_back();
        ShowTyping(hwnd, state);
    } else if (IsTypedCharacter(ch)) {
        state.text.push_back(static_cast<wchar_t>(ch));
        ShowTyping(hwnd, state);
    }
    return true;
}

void EndDrawing(HWND hwnd) {
    if (g_pEditSlots && IsWindow(hwnd)) EndTyping(hwnd, s_tools[SlotIndex(hwnd)], true);
}

bool PixelateEditArea(HWND hwnd, RECT area) {
    EditSlot* slot = SlotOf(hwnd);
    if (!slot || slot->m_cx <= 0 || slot->m_cy <= 0) return false;
    const int block = s_tools[SlotIndex(hwnd)].block;
    const RECT grown = PixelateArea(area, slot->m_cx, slot->m_cy, block);
    if (IsRectEmpty(&grown)) return false;
    CEditChange change(hwnd, grown);
    const int w = slot->m_cx, h = slot->m_cy;
    // The full image's pixels averaged; the view takes the same area converted at the slot's
    // depth, as a change of depth would show it.
    CDibBlock full = ReadSlotPixels(slot->m_hdcFull, w, h, 24);
    if (!full || !PixelateDib(full.Get(), grown, block)) return false;
    CBitmapOwner fullBitmap = BitmapFromPixels(full, w, h);
    CBitmapOwner shown = CompatibleBitmap(g_hdcScreen, w, h);
    if (!fullBitmap || !shown) return false;
    const int gw = grown.right - grown.left, gh = grown.bottom - grown.top;
    {
        // Only the grown area goes back: on a palette display the trip through 24 bits may
        // change pixels elsewhere too, and the history keeps only this area.
        CDcOwner pixelated = CDcOwner::CompatibleWith(g_hdcScreen);
        CSelectGuard selected(pixelated, fullBitmap);
        BitBlt(slot->m_hdcFull, grown.left, grown.top, gw, gh, pixelated, grown.left, grown.top, SRCCOPY);
    }
    const HPALETTE palette = g_bPaletteDevice ? g_hPalette.Get() : nullptr;
    {
        CDcOwner work = CDcOwner::CompatibleWith(g_hdcScreen);
        CSelectGuard selected(work, shown);
        CPaletteGuard inWork(work, palette, FALSE);
        inWork.Realize();
        CPaletteGuard inFull(slot->m_hdcFull, palette, FALSE);
        inFull.Realize();
        if (ConvertSlotImage(*slot)) {
            const auto* info = reinterpret_cast<const BITMAPINFO*>(DibLock(slot->m_conversion.Get()));
            StretchDIBits(work, 0, 0, w, h, 0, 0, w, h, slot->m_lpBits, info, DIB_RGB_COLORS, SRCCOPY);
            DibUnlock(slot->m_conversion.Get());
        } else {
            BitBlt(work, 0, 0, w, h, slot->m_hdcFull, 0, 0, SRCCOPY);
        }
        CPaletteGuard inView(slot->m_hdcView, palette, FALSE);
        inView.Realize();
        BitBlt(slot->m_hdcView, grown.left, grown.top, gw, gh, work, grown.left, grown.top, SRCCOPY);
    }
    change.CommitAlways();
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}
