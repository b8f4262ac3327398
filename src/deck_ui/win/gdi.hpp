#pragma once
// Painting in the kit's look on GDI: palette colours, filled and rounded
// rectangles (anti-aliased through GDI+), and a device context that holds
// a font for as long as it is in scope.

#include <windows.h>

#include <string_view>

namespace deck_ui::win {

// "#rrggbb" or a palette name ("TEXT", "WARN", ...) as a GDI colour.
COLORREF rgb(std::string_view colour);

void fill(HDC dc, const RECT& r, COLORREF colour);

// A rounded rectangle inside r, filled and outlined with one pixel; an
// outline of width 0 draws none.
struct RoundStyle {
    COLORREF fill;
    COLORREF outline;
    float width = 1;
    bool filled = true;
};
void round_rect(HDC dc, const RECT& r, int radius, const RoundStyle& style);
// A filled circle inside r, anti-aliased.
void disc(HDC dc, const RECT& r, COLORREF colour);

// Selects a font into a device context for the scope.
class FontScope {
public:
    FontScope(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {}
    ~FontScope() { SelectObject(dc_, old_); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A screen device context for measuring text, released with the scope.
class ScreenDc {
public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() { ReleaseDC(nullptr, dc_); }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    operator HDC() const { return dc_; }

private:
    HDC dc_;
};

}  // namespace deck_ui::win
