#include "deck_ui/scale.hpp"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace deck_ui {

double _BASE_SCALE = 1.0;
double USER_ZOOM = 1.0;
double SCALE = 1.0;

namespace {

double clamp_zoom(double value) {
    return std::nearbyint(std::clamp(value, ZOOM_MIN, ZOOM_MAX) * 100) / 100;
}

QFont font(const QStringList& families, int size, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPointSize(std::max(7, round_even(size * USER_ZOOM)));
    font.setBold(bold);
    return font;
}

}  // namespace

int round_even(double value) {
    // The default rounding mode of the C library rounds halves to even.
    return static_cast<int>(std::nearbyint(value));
}

void init_scaling(QWidget* root) {
    const QScreen* screen = root ? root->screen() : nullptr;
    const double dpi = screen ? screen->logicalDotsPerInch() : 0;
    _BASE_SCALE = dpi > 0 ? std::clamp(dpi / 96, 1.0, 2.0) : 1.0;
    SCALE = _BASE_SCALE * USER_ZOOM;
    // Fonts are given in points and the toolkit turns points into pixels
    // by the same screen dots per inch, so they follow the base scale
    // without a factor of ours; the user's zoom reaches them through f and
    // mono alone, at start as after a zoom button.
}

void set_zoom(double value) {
    USER_ZOOM = clamp_zoom(value == 0 ? 1.0 : value);
    SCALE = _BASE_SCALE * USER_ZOOM;
}

bool bump_zoom(double delta) {
    const double next = clamp_zoom(USER_ZOOM + delta);
    if (std::abs(next - USER_ZOOM) < 0.001) return false;
    USER_ZOOM = next;
    SCALE = _BASE_SCALE * USER_ZOOM;
    return true;
}

int px(double n) {
    return round_even(n * SCALE);
}

QFont f(int size, bool bold) {
    return font({"Microsoft JhengHei UI", "Noto Sans CJK TC", "Noto Color Emoji", "DejaVu Sans"}, size, bold);
}

QFont mono(int size) {
    return font({"Consolas", "Noto Sans Mono CJK TC", "DejaVu Sans Mono", "Noto Color Emoji"}, size, false);
}

}  // namespace deck_ui
