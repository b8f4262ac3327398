/*
 * Combines the screen's scale, the user's zoom and the fit into one factor, worked out afresh on
 * each call, so sizes already handed out do not follow a later change.
 */
#include "deck_ui/scale_rule.hpp"

#include <algorithm>
#include <cmath>

namespace deck_ui {

namespace {

double clamp_zoom(double value) {
    return std::nearbyint(std::clamp(value, ZOOM_MIN, ZOOM_MAX) * 100) / 100;
}

}  // namespace

int round_even(double value) {
    // The default rounding mode of the C library rounds halves to even.
    return static_cast<int>(std::nearbyint(value));
}

void Scale::set_screen_dpi(double dpi) {
    // 144 dpi gives 1.5; 72 dpi would give 0.75 and is raised to 1.0.
    screen_ = dpi > 0 ? std::clamp(dpi / 96, 1.0, 2.0) : 1.0;
}

void Scale::set_zoom(double value) {
    zoom_ = clamp_zoom(value == 0 ? 1.0 : value);
}

bool Scale::bump_zoom(double delta) {
    const double next = clamp_zoom(zoom_ + delta);
    if (std::abs(next - zoom_) < 0.001) return false;
    zoom_ = next;
    return true;
}

void Scale::set_fit(double fit) {
    fit_ = std::clamp(fit, 0.0, 1.0);
}

double Scale::shown_zoom() const {
    // Zoom 1.0 with fit 0.7 shows at 0.8, the lower limit.
    return clamp_zoom(zoom_ * fit_);
}

int Scale::px(double n) const {
    return round_even(n * factor());
}

int Scale::points(int size) const {
    // Size 8 at zoom 0.8 is 6.4, rounded to 6, then raised to 7.
    return std::max(7, round_even(size * shown_zoom()));
}

Scale& scale() {
    static Scale kit_scale;
    return kit_scale;
}

}  // namespace deck_ui
