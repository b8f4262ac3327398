#pragma once
// The kit's controls on Win32: standard controls (static text, push
// buttons, check boxes, radio buttons, drop-down lists) that keep their
// keyboard focus, Tab order, Enter and Space and their names and roles for
// screen readers, painted in the kit's look. Each control carries its look;
// the parent hands its paint messages to the functions below.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "deck_ui/win/dwrite_text.hpp"

namespace deck_ui::win {

enum class ButtonKind { primary, ghost, danger };

struct Look {
    std::string colour = "TEXT";  // text: a palette name or "#rrggbb"
    const char* background = "BG";
    int font_size = 10;
    bool bold = false;
    Align align = Align::left;
    bool wrap = true;  // labels: wrapped at their width, else one line cut off
    ButtonKind kind = ButtonKind::ghost;
    int radius = 9;  // buttons, in design pixels
};

// A label; its text is the window text.
HWND make_label(HWND parent, int id, std::string_view text, const Look& look);
// A push button, as a tab stop.
HWND make_button(HWND parent, int id, std::string_view text, const Look& look);
// A check box, or a radio button (`first` starts its group); a check box
// and a checked radio button are tab stops.
HWND make_check(HWND parent, int id, std::string_view text, bool checked);
HWND make_radio(HWND parent, int id, std::string_view text, bool checked, bool first);
// A drop-down list of `items` with `current` chosen.
HWND make_list(HWND parent, int id, const std::vector<std::string>& items, std::string_view current);
// The small state dot: "up", "down", "busy" or anything else (faint).
HWND make_dot(HWND parent, int id, std::string_view state);

// The look a control was made with, to change its colour or font.
Look* look_of(HWND control);
void set_text(HWND control, std::string_view text);
std::string text_of(HWND control);
void set_dot(HWND dot, std::string_view state);

// Sizes the control takes at the current scale.
int label_height(HWND label, int width);
// The width of a label's or a check box's text on one line.
int text_width(HWND control);
// A check box's or radio button's width and height for its text.
SIZE choice_size(HWND choice);

// The parent's paint messages: WM_DRAWITEM, NM_CUSTOMDRAW from a button,
// WM_CTLCOLORLISTBOX. False or 0 when the control is none of the kit's.
bool draw_item(const DRAWITEMSTRUCT& item);
LRESULT custom_draw(NMCUSTOMDRAW& draw);
HBRUSH list_colours(HDC dc);

}  // namespace deck_ui::win
