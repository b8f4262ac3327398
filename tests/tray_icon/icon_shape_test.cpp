// The icon's drawing rules and text limits, shared by every system's icon.
#include <gtest/gtest.h>

#include <string>

#include "tray_icon/icon_shape.hpp"

namespace {

using namespace tray_icon;

int transparent_corners(int size) {
    const int rad = corner_radius(size);
    int n = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) n += _is_corner(x, y, size, rad);
    return n;
}

TEST(IconShape, CornersAtTheCommonSizes) {
    struct Case {
        int size, rad, corners;
    };
    for (const Case c : {Case{16, 2, 4}, Case{20, 3, 4}, Case{24, 4, 12}, Case{32, 5, 20}, Case{48, 8, 48}}) {
        EXPECT_EQ(corner_radius(c.size), c.rad) << c.size;
        EXPECT_EQ(transparent_corners(c.size), c.corners) << c.size;
    }
}

TEST(IconShape, CornersAreTheSameInAllFourAndNeverInside) {
    const int size = 32, rad = corner_radius(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool corner = _is_corner(x, y, size, rad);
            EXPECT_EQ(corner, _is_corner(size - 1 - x, y, size, rad)) << x << "," << y;
            EXPECT_EQ(corner, _is_corner(x, size - 1 - y, size, rad)) << x << "," << y;
            if (x >= rad && x < size - rad) {
                EXPECT_FALSE(corner) << x << "," << y;
            }
        }
    EXPECT_TRUE(_is_corner(0, 0, size, rad));
    EXPECT_FALSE(_is_corner(rad, 0, size, rad));
}

TEST(IconShape, FontHeightFollowsTheTextLength) {
    struct Case {
        int size;
        std::string text;
        int height;
    };
    for (const Case& c : {Case{16, "QR", 12}, Case{32, "QR", 24}, Case{16, "...", 8}, Case{32, "...", 17},
                          Case{16, "!", 12}, Case{24, "--", 18},
                          // characters, not bytes: two CJK characters are short
                          Case{16, "分享", 12}, Case{16, "分享中", 8}})
        EXPECT_EQ(font_height(c.size, c.text), c.height) << c.size << " " << c.text;
}

TEST(IconShape, ColoursAreReadAsRedGreenBlue) {
    EXPECT_EQ(_rgb("#3d9a50"), (Rgb{0x3d, 0x9a, 0x50}));
    EXPECT_EQ(_rgb("#FFFFFF"), (Rgb{255, 255, 255}));
    for (const char* bad : {"", "#12345", "3d9a50", "#3d9a5g", "#3d9a500"}) EXPECT_EQ(_rgb(bad), Rgb{}) << bad;
}

TEST(IconShape, TextsAreCutInUtf16UnitsNeverInsideAPair) {
    const std::string a200(200, 'a');
    EXPECT_EQ(utf16_cut(a200, TIP_UNITS).size(), 127u);
    EXPECT_EQ(utf16_cut(std::string(100, 't'), INFO_TITLE_UNITS).size(), 63u);
    EXPECT_EQ(utf16_cut(std::string(300, 'x'), INFO_UNITS).size(), 255u);
    // A CJK character is one unit; an emoji is two.
    std::string cjk;
    for (int i = 0; i < 130; ++i) cjk += "分";
    EXPECT_EQ(utf16_cut(cjk, TIP_UNITS), std::u16string(127, u'分'));
    const std::string emoji = std::string(126, 'a') + "📱b";
    const std::u16string cut = utf16_cut(emoji, TIP_UNITS);
    EXPECT_EQ(cut, std::u16string(126, u'a'));  // the pair would need units 127 and 128
    EXPECT_EQ(utf16_cut(std::string(125, 'a') + "📱b", TIP_UNITS), std::u16string(125, u'a') + u"📱");
    EXPECT_EQ(utf16_cut("short", TIP_UNITS), u"short");
}

}  // namespace
