/*
 * Sizes and places a window by plain arithmetic on the screen's size, then applies the result with
 * a resize and a move.
 */
#include "deck_ui/center_window.hpp"

#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "deck_ui/scale.hpp"

namespace deck_ui {

QRect center_geometry(QSize screen, int w, int h) {
    const int width = std::min(px(w), screen.width() - 40);
    const int height = std::min(px(h), screen.height() - 80);
    const int x = (screen.width() - width) / 2;
    const int y = std::max(0, (screen.height() - height) / 2 - 30);
    return {x, y, width, height};
}

void center_window(QWidget* window, int w, int h) {
    const QScreen* screen = window->screen();
    // Without a screen, the wanted size stands in for it, so the width is at most w - 40.
    const QRect g = center_geometry(screen ? screen->geometry().size() : QSize(w, h), w, h);
    window->resize(g.size());
    window->move(g.topLeft());
}

}  // namespace deck_ui
