// The icon as the toolkit's tray shows it: the same rounded corners, font
// height and unsmoothed text as the Win32 icon.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "icon_cases.hpp"
#include "tray_icon/tray_qt.hpp"

namespace {

TEST(TrayImage, CornersTransparentTheRestOpaque) {
    for (const auto& c : zv_test::CORNER_CASES) {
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
        for (const auto& [x, y] : zv_test::corner_pixels(c.size))
            EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << c.size << ": " << x << "," << y;
    }
}

TEST(TrayImage, TextIsOpaqueUnsmoothedAndAsTallAsTheRuleSays) {
    for (const auto& c : zv_test::TEXT_CASES) {
        const QImage image = tray_icon::icon_image(std::string(c.text), "#000000", "#ffffff", c.size);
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
        EXPECT_NEAR(last - first + 1, zv_test::CAP_HEIGHT * c.font_height, zv_test::CAP_SLACK) << c.size << c.text;
    }
}

// Every text the icon shows keeps off its edge at every size a host asks
// for, so it reads as a badge rather than a cut-off word.
TEST(TrayImage, TextKeepsOffTheEdge) {
    for (const int size : {16, 20, 24, 32, 48})
        for (const char* text : {"QR", "--", "5", "!"}) {
            const QImage image = tray_icon::icon_image(text, "#000000", "#ffffff", size);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                    if (edge) EXPECT_NE(image.pixel(x, y), qRgba(255, 255, 255, 255)) << text << " at " << size << ": " << x << "," << y;
                }
        }
}

}  // namespace
