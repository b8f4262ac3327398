#pragma once
// The kit's labels drawn and measured with DirectWrite through Direct2D,
// colour fonts on, so emoji are in colour. Lines wrap at spaces and between
// Chinese characters, and inside a word only when it is longer than the
// line (an address has no spaces). The family is the first of the kit's
// list that the system has: DirectWrite draws nothing for a missing one.

#include <windows.h>

#include <string_view>

namespace deck_ui::win {

enum class Align { left, center };

struct TextStyle {
    int size = 10;  // points at zoom 1.0
    bool bold = false;
    bool wrap = true;  // false: one line, cut off at the edge
    Align align = Align::left;
};

// The height the text takes at `width` pixels (one line's height for an
// empty text), and its width on one line.
int text_height(std::wstring_view text, const TextStyle& style, int width);
int text_width(std::wstring_view text, const TextStyle& style);

// Fills `r` with `background`, then draws the text from its top.
void draw_text(HDC dc, const RECT& r, std::wstring_view text, const TextStyle& style, COLORREF colour,
               COLORREF background);

// After the scale changed: the text formats are made again.
void drop_text_formats();

}  // namespace deck_ui::win
