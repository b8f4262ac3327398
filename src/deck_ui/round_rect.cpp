/*
 * Builds a closed path from twelve control points and strokes it, filling it if the style has a
 * fill.
 */
#include "deck_ui/round_rect.hpp"

#include <QPainter>
#include <QPen>

namespace deck_ui {

std::array<QPointF, 12> round_rect_points(double x1, double y1, double x2, double y2, double r) {
    return {{{x1 + r, y1}, {x2 - r, y1}, {x2, y1}, {x2, y1 + r}, {x2, y2 - r}, {x2, y2},
             {x2 - r, y2}, {x1 + r, y2}, {x1, y2}, {x1, y2 - r}, {x1, y1 + r}, {x1, y1}}};
}

QPainterPath round_rect_path(double x1, double y1, double x2, double y2, double r) {
    const auto p = round_rect_points(x1, y1, x2, y2, r);
    const auto mid = [&](std::size_t i) { return (p[i % 12] + p[(i + 1) % 12]) / 2; };
    QPainterPath path(mid(11));
    // Each point is the control of a curve between its neighbouring midpoints; three points in
    // line give a straight edge. With r = 8, a corner's arc starts 4 px before it and ends 4 px
    // after.
    for (std::size_t i = 0; i < p.size(); ++i) path.quadTo(p[i], mid(i));
    path.closeSubpath();
    return path;
}

void round_rect(QPainter& painter, double x1, double y1, double x2, double y2, double r, const Style& style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(style.outline, style.width));
    painter.setBrush(style.fill ? QBrush(*style.fill) : QBrush(Qt::NoBrush));
    painter.drawPath(round_rect_path(x1, y1, x2, y2, r));
    painter.restore();
}

}  // namespace deck_ui
