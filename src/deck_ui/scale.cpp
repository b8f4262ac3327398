#include "deck_ui/scale.hpp"

#include <QScreen>
#include <QWidget>

namespace deck_ui {

namespace {

QFont font(const QStringList& families, int size, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPointSize(scale().points(size));
    font.setBold(bold);
    return font;
}

}  // namespace

void init_scaling(QWidget* root) {
    const QScreen* screen = root ? root->screen() : nullptr;
    // Fonts are given in points and the toolkit turns points into pixels
    // by the same screen dots per inch, so they follow the screen's scale
    // without a factor of ours; the user's zoom reaches them through f and
    // mono alone, at start as after a zoom button.
    scale().set_screen_dpi(screen ? screen->logicalDotsPerInch() : 0);
}

QFont f(int size, bool bold) {
    return font({"Microsoft JhengHei UI", "Noto Sans CJK TC", "Noto Color Emoji", "DejaVu Sans"}, size, bold);
}

QFont mono(int size) {
    return font({"Consolas", "Noto Sans Mono CJK TC", "DejaVu Sans Mono", "Noto Color Emoji"}, size, false);
}

}  // namespace deck_ui
