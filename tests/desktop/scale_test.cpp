// Zoom limits and steps, pixel rounding and font sizes of the kit.
#include <gtest/gtest.h>

#include "deck_ui/scale.hpp"
#include "kit_fixture.hpp"

namespace {

using namespace deck_ui;
using zv_test::KitTest;

// Tests here can leave the dpi, zoom and fit changed: the base's destructor puts them back even
// after a failed ASSERT.
class Scale : public KitTest {};

TEST_F(Scale, ZoomStepsStopAtTheLimits) {
    struct Case {
        double delta;
        std::vector<double> steps;
    };
    for (const Case& c : {Case{+ZOOM_STEP, {1.1, 1.2, 1.3, 1.4, 1.5, 1.6}}, Case{-ZOOM_STEP, {0.9, 0.8}}}) {
        // Both cases share one scale, so without this the downward steps would start from the 1.6
        // the upward ones ended on.
        reset();
        for (double expected : c.steps) {
            ASSERT_TRUE(scale().bump_zoom(c.delta));
            EXPECT_DOUBLE_EQ(scale().zoom(), expected);
            // At 96 dpi and a fit of 1.0 the factor is the zoom alone.
            EXPECT_DOUBLE_EQ(scale().factor(), expected);
        }
        const double last = scale().zoom();
        EXPECT_FALSE(scale().bump_zoom(c.delta));
        EXPECT_DOUBLE_EQ(scale().zoom(), last);
    }
}

TEST_F(Scale, SetZoomLimitsAndRounds) {
    struct Case {
        double value, zoom;
    };
    // Zero gives 1.0 rather than the lower limit, while 0.5 is raised to 0.8 and 3 is cut to 1.6.
    // Between the limits the value is rounded to two decimals.
    for (const Case& c : {Case{0, 1.0}, Case{3, 1.6}, Case{0.5, 0.8}, Case{1.234, 1.23}, Case{1.1, 1.1}}) {
        scale().set_zoom(c.value);
        EXPECT_DOUBLE_EQ(scale().zoom(), c.zoom) << c.value;
    }
}

// A screen too low for the window shrinks it for the run; the zoom buttons
// step the user's own zoom, which is what is stored.
TEST_F(Scale, AScreensFitIsKeptApartFromTheUsersZoom) {
    scale().set_zoom(1.0);
    scale().set_fit(0.8);
    EXPECT_DOUBLE_EQ(scale().shown_zoom(), 0.8);
    EXPECT_EQ(scale().px(100), 80);
    EXPECT_EQ(f(10).pointSize(), 8);
    ASSERT_TRUE(scale().bump_zoom(+ZOOM_STEP));
    EXPECT_DOUBLE_EQ(scale().zoom(), 1.1);
    // The fit multiplies the stepped zoom: 1.1 * 0.8 = 0.88.
    EXPECT_DOUBLE_EQ(scale().shown_zoom(), 0.88);
    // Two more steps up reach 1.3, then three down return to 1.0, so the fit has not leaked into
    // the stored zoom.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(scale().bump_zoom(+ZOOM_STEP));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(scale().bump_zoom(-ZOOM_STEP));
    EXPECT_DOUBLE_EQ(scale().zoom(), 1.0);
    EXPECT_DOUBLE_EQ(scale().shown_zoom(), 0.8);
    // Never drawn below the smallest zoom.
    scale().set_fit(0.3);
    EXPECT_DOUBLE_EQ(scale().shown_zoom(), ZOOM_MIN);
}

TEST_F(Scale, PixelsRoundHalvesToEven) {
    // 144 dpi over the base of 96 gives the factor 1.5, which turns odd sizes into exact halves.
    scale().set_screen_dpi(144);
    scale().set_zoom(1.0);
    EXPECT_DOUBLE_EQ(scale().factor(), 1.5);
    struct Case {
        int n, pixels;
    };
    // 9 gives 13.5 and goes up to 14, but 3 gives 4.5 and goes down to 4; rounding halves up would
    // make that 5.
    for (const Case& c : {Case{9, 14}, Case{3, 4}, Case{12, 18}, Case{1, 2}, Case{0, 0}})
        EXPECT_EQ(px(c.n), c.pixels) << c.n;
}

TEST_F(Scale, FontSizesFollowTheZoomWithAFloorOfSeven) {
    struct Case {
        double zoom;
        int size, points;
    };
    // Size 8 at 0.8 is 6.4, which the floor lifts to 7. Halves go to even here too: 13.5 becomes
    // 14 and 16.5 becomes 16.
    for (const Case& c : {Case{0.8, 8, 7}, Case{0.8, 10, 8}, Case{1.5, 9, 14}, Case{1.5, 11, 16}, Case{1.0, 17, 17}}) {
        scale().set_zoom(c.zoom);
        EXPECT_EQ(f(c.size).pointSize(), c.points) << c.zoom << " " << c.size;
        EXPECT_EQ(mono(c.size).pointSize(), c.points) << c.zoom << " " << c.size;
    }
}

TEST_F(Scale, FontFamiliesPutTheWindowsFontFirstThenTheStandIns) {
    const QFont ui = f(11, true);
    EXPECT_TRUE(ui.bold());
    EXPECT_FALSE(f().bold());
    EXPECT_EQ(f().pointSize(), 11);
    EXPECT_EQ(mono().pointSize(), 9);
    // The whole list is compared because order matters: Qt prefers earlier families and turns to
    // later ones for what those lack.
    EXPECT_EQ(ui.families(), (QStringList{"Microsoft JhengHei UI", "Noto Sans CJK TC", "Noto Color Emoji", "DejaVu Sans"}));
    EXPECT_EQ(mono().families().front(), "Consolas");
    EXPECT_TRUE(mono().families().contains("Noto Color Emoji"));
}

}  // namespace
