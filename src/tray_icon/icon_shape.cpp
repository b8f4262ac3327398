#include "tray_icon/icon_shape.hpp"

#include <algorithm>
#include <charconv>

#include "zv_core/text/text.hpp"
#include "zv_core/text/utf16.hpp"

namespace tray_icon {

int corner_radius(int size) {
    return std::max(2, size / 6);
}

bool is_corner(int x, int y, int size, int rad) {
    const int dx = std::min(x, size - 1 - x);
    const int dy = std::min(y, size - 1 - y);
    if (dx >= rad || dy >= rad) return false;
    const double ox = rad - dx - 0.5, oy = rad - dy - 0.5;
    return ox * ox + oy * oy > double(rad) * rad;
}

int font_height(int size, std::string_view text) {
    // Whole pixels, rounded down, as the font size the shell is asked for.
    const std::size_t length = zv_core::utf8_decode(text).size();
    if (length > 2) return size * 56 / 100;
    const int tall = size * 78 / 100;
    if (length < 2) return tall;
    // Two capitals of the bold face are about one and a half times as wide
    // as the font is high: they must keep a pixel off each side.
    return std::min(tall, (size - 2) * 2 / 3);
}

Rgb rgb_of(std::string_view colour) {
    if (colour.size() != 7 || colour[0] != '#') return {};
    unsigned value = 0;
    const char* first = colour.data() + 1;
    const char* last = colour.data() + colour.size();
    const auto [end, ec] = std::from_chars(first, last, value, 16);
    if (ec != std::errc() || end != last) return {};
    return {std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

std::u16string utf16_cut(std::string_view utf8, std::size_t units) {
    std::u16string out = zv_core::utf8_to_utf16(utf8);
    if (out.size() <= units) return out;
    out.resize(units);
    // Half a pair would show as a broken character.
    if (out.back() >= 0xD800 && out.back() <= 0xDBFF) out.pop_back();
    return out;
}

}  // namespace tray_icon
