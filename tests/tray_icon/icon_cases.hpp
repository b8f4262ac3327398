#pragma once
// The cases every drawing of the icon is held to. The rules' own test checks
// them on the rules; the Win32 and the toolkit's icon check them on the
// pixels they draw, so no drawing can drift from the others.

#include <array>
#include <string_view>
#include <utility>

namespace zv_test {

// How many pixels of a size x size icon stay transparent: the four rounded
// corners, counted by hand.
struct CornerCase {
    int size, corners;
};
inline constexpr CornerCase CORNER_CASES[] = {{16, 4}, {20, 4}, {24, 12}, {32, 20}, {48, 48}};

// The outermost pixel of each corner, as (x, y): clear at every size.
constexpr std::array<std::pair<int, int>, 4> corner_pixels(int size) {
    return {{{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}};
}

// The character height asked for a text, long and short at the sizes hosts
// ask for. The texts are capital Hs, so a drawing can measure them: an H
// stands as tall as the font's cap height.
struct TextCase {
    int size;
    std::string_view text;
    int font_height;
};
inline constexpr TextCase TEXT_CASES[] = {{16, "HH", 9}, {32, "HH", 20}, {32, "HHH", 17}, {48, "HHH", 26}};

// The cap height of a bold Arial (or its metric twin) as a share of the
// character height, and how far a drawn H may stray from it in pixels.
inline constexpr double CAP_HEIGHT = 0.72;
inline constexpr double CAP_SLACK = 1.5;

}  // namespace zv_test
