/*
 * Turns colour names into GDI colours and paints the basic shapes: plain rectangles with GDI,
 * rounded ones and discs with GDI+, which smooths their edges. The GDI+ shapes call
 * start_gdiplus() before anything else, because its objects do not work until the library is
 * started.
 */
#include "deck_ui/win/gdi.hpp"

// GDI+ needs the COM property types that the lean Windows header leaves out.
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "deck_ui/palette.hpp"

namespace deck_ui::win {

namespace {

// GDI+ for the anti-aliased shapes, started on first use and left running
// for the life of the process.
void start_gdiplus() {
    // A static initialiser runs once, so later calls cost only a check.
    static const bool started = [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    (void)started;
}

Gdiplus::Color argb(COLORREF c) {
    return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c));
}

void rounded(Gdiplus::GraphicsPath& path, float x, float y, float w, float h, float r) {
    // The corner diameter is held to the shorter side so that opposite arcs cannot overlap: radius
    // 9 in a box 12 high gives 12 instead of 18, and the ends become half circles.
    const float d = std::min({2 * r, w, h});
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.CloseFigure();
}

}  // namespace

COLORREF rgb(std::string_view colour) {
    // Both forms end up with one leading character, which is skipped before the hex digits are
    // read. "#ff8000" gives red 255, green 128 and blue 0.
    const std::string hex(colour.starts_with('#') ? colour : std::string_view(palette_hex(colour)));
    const unsigned long v = std::strtoul(hex.c_str() + 1, nullptr, 16);
    return RGB((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
    // Recolouring the stock brush saves creating and deleting one per colour. The device context
    // keeps this brush colour afterwards.
    SetDCBrushColor(dc, colour);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void round_rect(HDC dc, const RECT& r, int radius, const RoundStyle& style) {
    start_gdiplus();
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // Half a pixel in, so a one-pixel outline falls on whole pixels.
    const float inset = style.width / 2;
    Gdiplus::GraphicsPath path;
    // The extra pixel comes off because a RECT's right and bottom edges lie just outside it.
    rounded(path, r.left + inset, r.top + inset, r.right - r.left - 2 * inset - 1,
                        r.bottom - r.top - 2 * inset - 1, static_cast<float>(radius));
    if (style.filled) {
        Gdiplus::SolidBrush brush(argb(style.fill));
        g.FillPath(&brush, &path);
    }
    if (style.width > 0) {
        Gdiplus::Pen pen(argb(style.outline), style.width);
        g.DrawPath(&pen, &path);
    }
}

void disc(HDC dc, const RECT& r, COLORREF colour) {
    start_gdiplus();
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::SolidBrush brush(argb(colour));
    g.FillEllipse(&brush, static_cast<float>(r.left), static_cast<float>(r.top),
                  static_cast<float>(r.right - r.left - 1), static_cast<float>(r.bottom - r.top - 1));
}

}  // namespace deck_ui::win
