#pragma once
// A rectangle with rounded corners as the kit draws every button: a closed
// spline through the midpoints of twelve points, so the edges stay straight
// and each corner is a quadratic arc whose control point is the corner.

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <array>
#include <optional>

class QPainter;

namespace deck_ui {

// Clockwise from the top edge.
std::array<QPointF, 12> round_rect_points(double x1, double y1, double x2, double y2, double r);
QPainterPath round_rect_path(double x1, double y1, double x2, double y2, double r);

struct Style {
    std::optional<QColor> fill;  // no value: not filled
    QColor outline;
    int width = 1;
};

void round_rect(QPainter& painter, double x1, double y1, double x2, double y2, double r, const Style& style);

}  // namespace deck_ui
