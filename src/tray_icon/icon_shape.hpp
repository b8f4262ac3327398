#pragma once
// The icon's geometry and texts, the same on every system: rounded corners,
// the font height for the text, colours and the length limits of the
// shell's text fields.

#include <cstdint>
#include <string>
#include <string_view>

namespace tray_icon {

// Corner radius of a size x size icon.
int corner_radius(int size);
// Whether pixel (x, y) lies outside the rounded corner of radius rad, so it
// stays transparent.
bool is_corner(int x, int y, int size, int rad);
// Character height in pixels for the icon's text: large for one character,
// as large as two fit across for two, smaller for longer texts.
int font_height(int size, std::string_view text);

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
// "#rrggbb"; anything else reads as black.
Rgb rgb_of(std::string_view colour);

// The text cut to at most `units` UTF-16 units, never inside a surrogate
// pair (so never half a character).
std::u16string utf16_cut(std::string_view utf8, std::size_t units);

// Length limits of the tooltip, the balloon's title and its text.
inline constexpr std::size_t TIP_UNITS = 127;
inline constexpr std::size_t INFO_TITLE_UNITS = 63;
inline constexpr std::size_t INFO_UNITS = 255;

}  // namespace tray_icon
