/*
 * Cuts a text to a pixel width by a binary search over its length, measuring in the label's own
 * font and size.
 */
#include "zenvel/win/elide.hpp"

#include "deck_ui/win/controls.hpp"
#include "zv_core/text/win_text.hpp"

namespace zenvel_win {

std::string elide(HWND label, const std::string& text, int width) {
    const deck_ui::win::Look* look = deck_ui::win::look_of(label);
    if (!look) return text;
    const deck_ui::win::TextStyle style{look->font_size, look->bold, false, look->align};
    const std::wstring wide = zv_core::platform::widen(text);
    const auto fits = [&](std::wstring_view shown) { return deck_ui::win::text_width(shown, style) <= width; };
    if (fits(wide)) return text;
    // The longest start that fits with the ellipsis after it.
    std::size_t lo = 0, hi = wide.size();
    // When not even one character fits, lo ends at 0 and the result is the ellipsis alone.
    while (lo < hi) {
        // Rounded up so that `lo = mid` moves on: with lo 3 and hi 4, mid is 4, where rounding
        // down would give 3 again without end.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(wide.substr(0, mid) + L"…"))
            lo = mid;
        else
            hi = mid - 1;
    }
    // Never half a character.
    if (lo > 0 && IS_HIGH_SURROGATE(wide[lo - 1])) --lo;
    return zv_core::platform::narrow(wide.substr(0, lo) + L"…");
}

}  // namespace zenvel_win
