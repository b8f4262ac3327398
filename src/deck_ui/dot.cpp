/*
 * Paints a status light whose colour is looked up from the stored state string at each paint, so a
 * change of state only stores it and schedules a repaint.
 */
#include "deck_ui/dot.hpp"

#include <QPainter>

#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"

namespace deck_ui {

Dot::Dot(QWidget* parent, std::optional<QColor> background)
    : QWidget(parent),
      background_(background.value_or(parent ? parent->palette().color(parent->backgroundRole())
                                             : QColor(BG))) {
    setFixedSize(px(12), px(12));
}

void Dot::set(const QString& state) {
    state_ = state;
    update();
}

QColor Dot::fill() const {
    if (state_ == "up") return QColor(GREEN);
    if (state_ == "down") return QColor(RED);
    if (state_ == "busy") return QColor(WARN);
    return QColor(TEXT_FAINT);
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Covers the whole square first, so the corners outside the circle show the background colour.
    painter.fillRect(rect(), background_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    // At factor 1, the 12 px square leaves an 8 px circle.
    const int inset = px(2);
    painter.drawEllipse(QRectF(inset, inset, width() - 2 * inset, height() - 2 * inset));
}

}  // namespace deck_ui
