/*
 * Creates standard Win32 controls and paints them in the kit's look. The make_ functions go
 * through make(), which ties a heap-allocated Control record to the window, both as a window
 * property and as the subclass data, until WM_NCDESTROY frees it. Painting takes three routes:
 * labels, buttons and dots come from the parent's WM_DRAWITEM through draw_item(), check boxes and
 * radio buttons from NM_CUSTOMDRAW through custom_draw(), and lists paint themselves in
 * subclass_proc(). The subclass also keeps the hover flag that painters read, and the measuring
 * functions use the same record and fonts as the painters.
 */
#include "deck_ui/win/controls.hpp"

#include <algorithm>
#include <vector>

#include "deck_ui/palette.hpp"
#include "deck_ui/scale_rule.hpp"
#include "deck_ui/win/fonts.hpp"
#include "deck_ui/win/gdi.hpp"
#include "zv_core/text/win_text.hpp"

namespace deck_ui::win {

using zv_core::platform::narrow;
using zv_core::platform::widen;

namespace {

enum class Kind { label, button, check, radio, list, dot };

// What the kit keeps per control, freed with the control.
struct Control {
    Kind kind;
    Look look;
    bool hover = false;
};

constexpr UINT_PTR SUBCLASS_ID = 1;
// The window property that points a control at its record.
constexpr wchar_t CONTROL_PROP[] = L"deck_ui.control";

// Null for a window that make() did not create, since GetPropW finds no such property there. The
// public functions rely on that to tell the kit's controls from others.
Control* control_of(HWND hwnd) {
    return static_cast<Control*>(GetPropW(hwnd, CONTROL_PROP));
}

// Looked up at each use rather than stored, so a changed look or a cleared font cache takes effect
// at the next paint.
HFONT font_of(const Control& c) {
    return ui_font(c.look.font_size, c.look.bold);
}

void set_hover(HWND hwnd, Control& c, bool on) {
    // WM_MOUSEMOVE arrives continuously, so an unchanged state returns here; otherwise each move
    // would repaint the control.
    if (c.hover == on) return;
    c.hover = on;
    if (on) {
        // Windows sends WM_MOUSELEAVE only on request, and one request covers one leave, so it is
        // asked for again at every new hover. Without it the control would stay lit.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

void paint_list(HWND hwnd, const Control& c);

LRESULT CALLBACK subclass_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* c = reinterpret_cast<Control*>(data);
    switch (msg) {
    case WM_MOUSEMOVE:
        if (IsWindowEnabled(hwnd)) set_hover(hwnd, *c, true);
        break;
    case WM_MOUSELEAVE:
        set_hover(hwnd, *c, false);
        break;
    case WM_SETCURSOR:
        // Labels and dots cannot be clicked, so they keep the default cursor. Returning TRUE stops
        // further processing, which would set the cursor back to the default.
        if (c->kind != Kind::label && c->kind != Kind::dot && IsWindowEnabled(hwnd)) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_ENABLE:
        // The lit state is dropped on disabling, so a control enabled again later does not come
        // back lit with the mouse elsewhere.
        if (!wp) c->hover = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The list's painter shows focus as an outline, so both gaining and losing it need a
        // repaint.
        if (c->kind == Kind::list) InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_PAINT:
        if (c->kind == Kind::list) {
            paint_list(hwnd, *c);
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        // paint_list() covers the whole client area; reporting the background as erased avoids a
        // flash of the default one before it.
        if (c->kind == Kind::list) return 1;
        break;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window gets, so the record can go here. The subclass
        // and the property are removed first because both still point at it; after the delete,
        // only the window handle and message values are used.
        RemoveWindowSubclass(hwnd, subclass_proc, SUBCLASS_ID);
        RemovePropW(hwnd, CONTROL_PROP);
        delete c;
        break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

HWND make(HWND parent, int id, const wchar_t* cls, DWORD style, std::string_view text, Kind kind, const Look& look) {
    // Created at zero size, so the caller has to place it. Messages sent during creation do not
    // reach subclass_proc(), which is attached only afterwards.
    HWND hwnd = CreateWindowExW(0, cls, widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (!hwnd) return nullptr;
    // From here the record belongs to the window; subclass_proc() deletes it on WM_NCDESTROY.
    auto* c = new Control{kind, look};
    SetPropW(hwnd, CONTROL_PROP, c);
    SetWindowSubclass(hwnd, subclass_proc, SUBCLASS_ID, reinterpret_cast<DWORD_PTR>(c));
    // The painters select their own font, but the standard control needs one too for what it sizes
    // or draws itself, such as a list's drop-down rows.
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_of(*c)), FALSE);
    return hwnd;
}

std::wstring window_text(HWND hwnd) {
    // The reported length leaves out the closing null, so one more character is allocated for it.
    // GetWindowTextW returns the count actually copied, and the resize trims to that: "Stop"
    // reports 4, gets a buffer of 5 and ends as 4 characters.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

struct ButtonColours {
    COLORREF fill, text, outline;
};

ButtonColours button_colours(const Control& c, bool enabled, bool lit) {
    const bool primary = c.look.kind == ButtonKind::primary;
    // Disabled is tested first, so hover and press have no effect on a disabled button, and a
    // danger button loses its red.
    if (!enabled) return {rgb(CARD), rgb(primary ? GOLD_DIM : TEXT_FAINT), rgb(LINE)};
    if (primary) {
        const COLORREF fill = rgb(lit ? GOLD_HI : GOLD);
        return {fill, rgb(ON_GOLD), fill};
    }
    const COLORREF fill = rgb(lit ? CARD_HI : CARD);
    if (c.look.kind == ButtonKind::danger) return {fill, rgb(RED), rgb(RED)};
    return {fill, rgb(GOLD), rgb(LINE)};
}

void draw_button(const DRAWITEMSTRUCT& item, const Control& c) {
    HDC dc = item.hDC;
    const RECT r = item.rcItem;
    // The corners outside the rounded shape are not covered by round_rect(), so the background
    // goes down first.
    fill(dc, r, rgb(c.look.background));
    const bool enabled = !(item.itemState & ODS_DISABLED);
    // A pressed button counts as lit even without hover, as when it is pressed with the Space key.
    const ButtonColours colours = button_colours(c, enabled, c.hover || (item.itemState & ODS_SELECTED));
    const int radius = scale().px(c.look.radius);
    round_rect(dc, r, radius, {colours.fill, colours.outline});
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        // The keyboard's place: a ring inside the edge in the text colour.
        const int inset = std::max(2, scale().px(2));
        const RECT ring{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
        // The radius shrinks by the inset so that the ring's corners run parallel to the button's:
        // radius 9 with inset 2 gives 7. The last value turns filling off, so the fill colour 0 is
        // not used.
        round_rect(dc, ring, std::max(1, radius - inset), {0, colours.text, 1, false});
    }
    FontScope font(dc, font_of(c));
    const std::wstring text = window_text(item.hwndItem);
    RECT box = r;
    SetTextColor(dc, colours.text);
    SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter. DT_VCENTER
    // works only together with DT_SINGLELINE.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

TextStyle style_of(const Look& look) {
    return {look.font_size, look.bold, look.wrap, look.align};
}

void draw_label(const DRAWITEMSTRUCT& item, const Control& c) {
    draw_text(item.hDC, item.rcItem, window_text(item.hwndItem), style_of(c.look), rgb(c.look.colour),
              rgb(c.look.background));
}

int line_height(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
}

void draw_dot(const DRAWITEMSTRUCT& item, const Control& c) {
    const RECT r = item.rcItem;
    fill(item.hDC, r, rgb(c.look.background));
    const int inset = scale().px(2);
    disc(item.hDC, {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset}, rgb(c.look.colour));
}

// The indicator of a check box or radio button: a rounded square with a
// tick, or a ring with a dot.
void draw_indicator(HDC dc, const RECT& box, bool radio, bool checked, bool enabled) {
    const COLORREF mark = rgb(enabled ? TEXT : TEXT_FAINT);
    if (radio) {
        // The ring is two discs, a full one in the line colour and a smaller one in the card
        // colour on top, which leaves an edge at least one pixel wide.
        disc(dc, box, rgb(LINE));
        const int edge = std::max(1, scale().px(1));
        disc(dc, {box.left + edge, box.top + edge, box.right - edge, box.bottom - edge}, rgb(CARD));
        if (checked) {
            // The dot scales with the box: a side of 14 gives an inset of 14 * 3 / 10 = 4 and a
            // dot area 6 wide.
            const int inset = (box.right - box.left) * 3 / 10;
            disc(dc, {box.left + inset, box.top + inset, box.right - inset, box.bottom - inset}, mark);
        }
        return;
    }
    round_rect(dc, box, scale().px(3), {rgb(CARD), rgb(LINE)});
    if (!checked) return;
    const int w = box.right - box.left;
    HPEN pen = CreatePen(PS_SOLID, std::max(2, scale().px(2)), mark);
    HGDIOBJ old = SelectObject(dc, pen);
    // The tick's corners are fractions of the side, so it keeps its shape at any scale. With a
    // side of 14 they lie at (2, 7), (5, 9) and (11, 3) from the box's corner.
    const POINT tick[3] = {{box.left + w / 5, box.top + w / 2},
                           {box.left + w * 2 / 5, box.top + w * 7 / 10},
                           {box.left + w * 4 / 5, box.top + w / 4}};
    Polyline(dc, tick, 3);
    // A pen cannot be deleted while it is selected into a device context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

int indicator_side() {
    return scale().px(14);
}

int indicator_gap() {
    return scale().px(6);
}

LRESULT draw_choice(NMCUSTOMDRAW& draw, const Control& c) {
    HWND hwnd = draw.hdr.hwndFrom;
    HDC dc = draw.hdc;
    const RECT r = draw.rc;
    fill(dc, r, rgb(c.look.background));
    const bool enabled = IsWindowEnabled(hwnd);
    const bool checked = SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const int side = indicator_side();
    // Centres the indicator in the row: a height of 24 and a side of 14 leave 5 pixels above it.
    const int top = r.top + (r.bottom - r.top - side) / 2;
    draw_indicator(dc, {r.left, top, r.left + side, top + side}, c.kind == Kind::radio, checked, enabled);
    FontScope font(dc, font_of(c));
    const std::wstring text = window_text(hwnd);
    RECT box{r.left + side + indicator_gap(), r.top, r.right, r.bottom};
    SetTextColor(dc, rgb(enabled ? (c.hover ? TEXT : c.look.colour.c_str()) : TEXT_FAINT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Windows hides focus marks until the keyboard is used; the control's UI state says whether
    // they are hidden now.
    if (GetFocus() == hwnd && !(SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        RECT focus = box;
        // DT_CALCRECT draws nothing and shrinks the rectangle to the text. Only its width is kept:
        // top and bottom are set back to the full row, and two pixels are added at either side.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &focus, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        focus.top = r.top;
        focus.bottom = r.bottom;
        InflateRect(&focus, 2, 0);
        SetTextColor(dc, rgb(TEXT));
        DrawFocusRect(dc, &focus);
    }
    // Tells the button not to draw its own indicator and text over this.
    return CDRF_SKIPDEFAULT;
}

void paint_list(HWND hwnd, const Control& c) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint also mark the window as painted. Without the pair, Windows would go
    // on sending WM_PAINT.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    fill(dc, r, rgb(c.look.background));
    const bool enabled = IsWindowEnabled(hwnd);
    const bool focused = GetFocus() == hwnd;
    // An outline width of 0 makes round_rect() leave the outline out, so the gold edge shows only
    // with the focus.
    round_rect(dc, r, scale().px(4), {rgb(c.hover && enabled ? CARD_HI : CARD), rgb(GOLD), focused ? 1.0f : 0.0f});
    FontScope font(dc, font_of(c));
    SetTextColor(dc, rgb(enabled ? TEXT : TEXT_FAINT));
    SetBkMode(dc, TRANSPARENT);
    const int pad = scale().px(8), arrow = scale().px(16);
    // The right edge stops short of the arrow, and DT_END_ELLIPSIS shortens a longer text. With
    // pad 8 and arrow 16 the text ends 20 pixels before the right edge.
    RECT text_box{r.left + pad, r.top, r.right - arrow - pad / 2, r.bottom};
    const std::wstring text = window_text(hwnd);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_box,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The arrow is drawn rather than a character: not every font has one.
    const int mid_x = r.right - pad / 2 - arrow / 2, mid_y = (r.top + r.bottom) / 2, half = scale().px(4);
    // A triangle pointing down. With pad 8, arrow 16 and half 4, its middle is 12 pixels from the
    // right edge and it spans 8 pixels across.
    const POINT tip[3] = {{mid_x - half, mid_y - half / 2}, {mid_x + half, mid_y - half / 2}, {mid_x, mid_y + half / 2 + 1}};
    SetDCBrushColor(dc, rgb(enabled ? TEXT_DIM : TEXT_FAINT));
    SetDCPenColor(dc, rgb(enabled ? TEXT_DIM : TEXT_FAINT));
    // Stock objects take the colours set just above and are never deleted; only the previous
    // selection has to be put back.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(DC_BRUSH));
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(DC_PEN));
    Polygon(dc, tip, 3);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    EndPaint(hwnd, &ps);
}

// The match is exact and case-sensitive. Any other state, an empty one included, gives the faint
// colour.
const char* dot_colour(std::string_view state) {
    if (state == "up") return GREEN;
    if (state == "down") return RED;
    if (state == "busy") return WARN;
    return TEXT_FAINT;
}

}  // namespace

HWND make_label(HWND parent, int id, std::string_view text, const Look& look) {
    return make(parent, id, L"STATIC", SS_OWNERDRAW, text, Kind::label, look);
}

HWND make_button(HWND parent, int id, std::string_view text, const Look& look) {
    // Works on a copy so that the caller's look stays as it is. Bold is stored in the record, so
    // text_width() measures in the weight that is drawn.
    Look bold = look;
    bold.bold = true;
    return make(parent, id, L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, text, Kind::button, bold);
}

HWND make_check(HWND parent, int id, std::string_view text, bool checked) {
    HWND hwnd = make(parent, id, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, text, Kind::check, Look{});
    SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return hwnd;
}

HWND make_radio(HWND parent, int id, std::string_view text, bool checked, bool first) {
    Look look;
    look.bold = true;
    // Tab lands on the chosen one of the group, as in a dialog.
    HWND hwnd = make(parent, id, L"BUTTON",
                     BS_AUTORADIOBUTTON | (first ? WS_GROUP : 0) | (checked ? WS_TABSTOP : 0), text, Kind::radio,
                     look);
    SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return hwnd;
}

HWND make_list(HWND parent, int id, const std::vector<std::string>& items, std::string_view current) {
    Look look;
    look.bold = true;
    // Created without text: what the closed list shows is the chosen item's text, which
    // window_text() reads when painting.
    HWND hwnd = make(parent, id, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, "", Kind::list, look);
    for (const auto& item : items) {
        const LRESULT at = SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
        // When no item equals `current`, nothing is selected and the list shows blank; with
        // duplicates, the last match ends up chosen.
        if (item == current) SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    return hwnd;
}

HWND make_dot(HWND parent, int id, std::string_view state) {
    Look look;
    look.colour = dot_colour(state);
    return make(parent, id, L"STATIC", SS_OWNERDRAW, "", Kind::dot, look);
}

// The pointer is into the control's record, so it is valid only while the window exists. Writing
// through it repaints nothing; the caller has to invalidate the control, as set_dot() does.
Look* look_of(HWND control) {
    Control* c = control_of(control);
    return c ? &c->look : nullptr;
}

void set_text(HWND control, std::string_view text) {
    const std::wstring wide = widen(text);
    // An unchanged text returns early, so frequent status updates do not make the control flicker.
    if (window_text(control) == wide) return;
    SetWindowTextW(control, wide.c_str());
    InvalidateRect(control, nullptr, FALSE);
}

std::string text_of(HWND control) {
    return narrow(window_text(control));
}

void set_dot(HWND dot, std::string_view state) {
    if (Look* look = look_of(dot)) look->colour = dot_colour(state);
    InvalidateRect(dot, nullptr, FALSE);
}

int label_height(HWND label, int width) {
    const Control* c = control_of(label);
    return c ? text_height(window_text(label), style_of(c->look), width) : 0;
}

int text_width(HWND control) {
    const Control* c = control_of(control);
    if (!c) return 0;
    // Labels are drawn with DirectWrite and the other kinds with GDI. The two can give different
    // widths for the same text, so each is measured by the one that draws it.
    if (c->kind == Kind::label) return text_width(window_text(control), style_of(c->look));
    ScreenDc dc;
    FontScope font(dc, font_of(*c));
    const std::wstring text = window_text(control);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

SIZE choice_size(HWND choice) {
    const Control* c = control_of(choice);
    if (!c) return {};
    ScreenDc dc;
    FontScope font(dc, font_of(*c));
    const int line = line_height(dc);
    // Indicator, gap and text side by side, with spare room at the right for the focus rectangle,
    // which reaches 2 pixels past the text. With side 14, gap 6 and spare 4, a text 50 wide gives
    // 74. The height fits the taller of text line and indicator.
    return {indicator_side() + indicator_gap() + text_width(choice) + scale().px(4),
            std::max(line + scale().px(4), indicator_side() + scale().px(4))};
}

bool draw_item(const DRAWITEMSTRUCT& item) {
    const Control* c = control_of(item.hwndItem);
    if (!c) return false;
    switch (c->kind) {
    case Kind::button: draw_button(item, *c); return true;
    case Kind::label: draw_label(item, *c); return true;
    case Kind::dot: draw_dot(item, *c); return true;
    // Check boxes, radio buttons and lists are not owner-drawn, so a request for one is left to
    // the caller.
    default: return false;
    }
}

LRESULT custom_draw(NMCUSTOMDRAW& draw) {
    const Control* c = control_of(draw.hdr.hwndFrom);
    if (!c || (c->kind != Kind::check && c->kind != Kind::radio)) return CDRF_DODEFAULT;
    // The whole control is drawn at the first stage; other stages get the default answer.
    if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
    return draw_choice(draw, *c);
}

// The returned stock brush takes its colour from this device context, so it must be used with the
// same one, and the caller has nothing to delete.
HBRUSH list_colours(HDC dc) {
    SetTextColor(dc, rgb(TEXT));
    SetBkColor(dc, rgb(CARD));
    SetDCBrushColor(dc, rgb(CARD));
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
}

}  // namespace deck_ui::win
