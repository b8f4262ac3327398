#include "deck_ui/focus_ring.hpp"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <algorithm>

#include "deck_ui/round_rect.hpp"
#include "deck_ui/scale.hpp"

namespace deck_ui {

bool shows_focus(const QWidget& w) {
    return w.hasFocus() && w.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

int focus_ring_width() {
    return std::max(2, px(2));
}

void focus_ring(QPainter& painter, const QRectF& ring, double radius, const QColor& colour) {
    const int width = focus_ring_width();
    // A line of odd width runs along pixel centres, so its straight edges
    // stay sharp rather than smearing over two rows.
    const double half = width % 2 ? 0.5 : 0.0;
    const QRectF line = ring.adjusted(half, half, -half, -half);
    round_rect(painter, line.left(), line.top(), line.right(), line.bottom(), std::max(1.0, radius), {std::nullopt, colour, width});
}

}  // namespace deck_ui
