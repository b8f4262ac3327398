// The icon as the toolkit's tray shows it: the same rounded corners, font
// height and unsmoothed text as the Win32 icon.
#include <gtest/gtest.h>

#include <QImage>

#include "tray_icon/icon_shape.hpp"
#include "tray_icon/tray_qt.hpp"

namespace {

TEST(TrayImage, CornersTransparentTheRestOpaque) {
    struct Case {
        int size, corners;
    };
    for (const Case c : {Case{16, 4}, Case{20, 4}, Case{24, 12}, Case{32, 20}}) {
        const QImage image = tray_icon::icon_image("", "#3d9a50", "#ffffff", c.size);
        ASSERT_EQ(image.size(), QSize(c.size, c.size));
        int clear = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) == 0) {
                    ++clear;
                } else {
                    EXPECT_EQ(p, qRgba(0x3d, 0x9a, 0x50, 255));
                }
            }
        EXPECT_EQ(clear, c.corners) << c.size;
    }
}

TEST(TrayImage, TextIsOpaqueUnsmoothedAndAsTallAsTheRuleSays) {
    struct Case {
        int size;
        const char* text;
    };
    for (const Case c : {Case{16, "HH"}, Case{32, "HH"}, Case{32, "HHH"}, Case{48, "HHH"}}) {
        const QImage image = tray_icon::icon_image(c.text, "#000000", "#ffffff", c.size);
        int first = -1, last = -1, ink = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const QRgb p = image.pixel(x, y);
                EXPECT_TRUE(p == qRgba(255, 255, 255, 255) || p == qRgba(0, 0, 0, 255) || qAlpha(p) == 0)
                    << std::hex << p;
                if (p == qRgba(255, 255, 255, 255)) {
                    ++ink;
                    if (first < 0) first = y;
                    last = y;
                }
            }
        ASSERT_GT(ink, 0) << c.text;
        // A capital H is as tall as the font's cap height, about 0.72 of
        // the character height.
        EXPECT_NEAR(last - first + 1, 0.72 * tray_icon::font_height(c.size, c.text), 1.5) << c.size << c.text;
    }
}

}  // namespace
