#include "zenvel/win/qr_area.hpp"

#include <algorithm>

#include "deck_ui/palette.hpp"
#include "deck_ui/scale_rule.hpp"
#include "deck_ui/win/gdi.hpp"
#include "deck_ui/win/dwrite_text.hpp"
#include "zv_core/text/win_text.hpp"

namespace zenvel_win {

using deck_ui::px;
using deck_ui::win::rgb;

void paint_qr(const DRAWITEMSTRUCT& item, const zenvel::QrView& qr) {
    HDC dc = item.hDC;
    const RECT r = item.rcItem;
    const int w = r.right - r.left, h = r.bottom - r.top;
    deck_ui::win::fill(dc, r, rgb(deck_ui::QR_BG));
    if (qr.modules.side > 0) {
        // Whole pixels per module, as many as fit: a module split across
        // pixels blurs the edges that a phone's camera looks for.
        const int side = qr.modules.side;
        const int module = std::max(1, std::min(w, h) / side);
        const int x0 = r.left + (w - side * module) / 2, y0 = r.top + (h - side * module) / 2;
        SetDCBrushColor(dc, RGB(0, 0, 0));
        const auto black = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (qr.modules.is_dark(x, y)) {
                    const RECT m{x0 + x * module, y0 + y * module, x0 + (x + 1) * module, y0 + (y + 1) * module};
                    FillRect(dc, &m, black);
                }
        return;
    }
    // The text wraps at the QR side less 10 design pixels, in the middle.
    const int inset = (w - px(zenvel::QR_PX - 10)) / 2;
    const deck_ui::win::TextStyle style{11, true, true, deck_ui::win::Align::center};
    const std::wstring text = zv_core::platform::widen(qr.text);
    const int text_h = deck_ui::win::text_height(text, style, w - 2 * inset);
    const int top = r.top + std::max(0, (h - text_h) / 2);
    deck_ui::win::draw_text(dc, {r.left + inset, top, r.right - inset, std::min<LONG>(r.bottom, top + text_h)}, text,
                            style, rgb(deck_ui::QR_TEXT), rgb(deck_ui::QR_BG));
}

}  // namespace zenvel_win
