// The icon's drawing rules and text limits, shared by every system's icon.
#include <gtest/gtest.h>

#include <string>

#include "icon_cases.hpp"
#include "tray_icon/icon_shape.hpp"

namespace {

using namespace tray_icon;
using zv_test::TextCase;

int transparent_corners(int size) {
    const int rad = corner_radius(size);
    int n = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) n += is_corner(x, y, size, rad);
    return n;
}

TEST(IconShape, CornersAtTheCommonSizes) {
    for (const auto& c : zv_test::CORNER_CASES) {
        EXPECT_EQ(transparent_corners(c.size), c.corners) << c.size;
        for (const auto& [x, y] : zv_test::corner_pixels(c.size))
            EXPECT_TRUE(is_corner(x, y, c.size, corner_radius(c.size))) << c.size << ": " << x << "," << y;
    }
}

TEST(IconShape, CornersAreTheSameInAllFourAndNeverInside) {
    const int size = 32, rad = corner_radius(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool corner = is_corner(x, y, size, rad);
            EXPECT_EQ(corner, is_corner(size - 1 - x, y, size, rad)) << x << "," << y;
            EXPECT_EQ(corner, is_corner(x, size - 1 - y, size, rad)) << x << "," << y;
            if (x >= rad && x < size - rad) {
                EXPECT_FALSE(corner) << x << "," << y;
            }
        }
}

TEST(IconShape, FontHeightFollowsTheTextLength) {
    const auto check = [](const TextCase& c) {
        EXPECT_EQ(font_height(c.size, c.text), c.font_height) << c.size << " " << c.text;
    };
    for (const TextCase& c : zv_test::TEXT_CASES) check(c);
    // One character is short as well; the length is counted in characters,
    // not bytes: two CJK characters are short.
    for (const TextCase& c : {TextCase{16, "!", 12}, TextCase{16, "...", 8}, TextCase{24, "--", 14},
                              TextCase{16, "分享", 9}, TextCase{16, "分享中", 8}})
        check(c);
}

TEST(IconShape, ColoursAreReadAsRedGreenBlue) {
    EXPECT_EQ(rgb_of("#3d9a50"), (Rgb{0x3d, 0x9a, 0x50}));
    EXPECT_EQ(rgb_of("#FFFFFF"), (Rgb{255, 255, 255}));
    for (const char* bad : {"", "#12345", "3d9a50", "#3d9a5g", "#3d9a500"}) EXPECT_EQ(rgb_of(bad), Rgb{}) << bad;
}

TEST(IconShape, TextsAreCutInUtf16UnitsNeverInsideAPair) {
    EXPECT_EQ(utf16_cut("short", TIP_UNITS), u"short");
    // A CJK character is one unit; an emoji is two.
    std::string cjk;
    for (std::size_t i = 0; i < TIP_UNITS + 3; ++i) cjk += "分";
    EXPECT_EQ(utf16_cut(cjk, TIP_UNITS), std::u16string(TIP_UNITS, u'分'));
    // The pair would need the last unit and one past it.
    EXPECT_EQ(utf16_cut(std::string(TIP_UNITS - 1, 'a') + "📱b", TIP_UNITS), std::u16string(TIP_UNITS - 1, u'a'));
    EXPECT_EQ(utf16_cut(std::string(TIP_UNITS - 2, 'a') + "📱b", TIP_UNITS),
              std::u16string(TIP_UNITS - 2, u'a') + u"📱");
}

}  // namespace
