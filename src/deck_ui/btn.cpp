#include "deck_ui/btn.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "deck_ui/palette.hpp"
#include "deck_ui/round_rect.hpp"
#include "deck_ui/scale.hpp"

namespace deck_ui {

Btn::Btn(QWidget* parent, const QString& text, std::function<void()> command, const QString& kind, int width,
         int height, int radius, int font_size, std::optional<QColor> background)
    : QWidget(parent),
      text_(text),
      command_(std::move(command)),
      kind_(kind),
      radius_(px(radius)),
      font_size_(font_size),
      background_(background.value_or(parent ? parent->palette().color(parent->backgroundRole())
                                             : QColor(BG))) {
    setFixedSize(px(width), px(height));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void Btn::set_text(const QString& text, std::optional<int> width) {
    text_ = text;
    if (width) setFixedWidth(px(*width));
    update();
}

void Btn::set_glow(std::optional<QColor> colour) {
    if (colour == glow_) return;
    glow_ = colour;
    update();
}

void Btn::set_enabled(bool v) {
    enabled_ = v;
    setCursor(v ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

BtnColors Btn::colors() const {
    const bool primary = kind_ == "primary";
    if (!enabled_) return {QColor(CARD), QColor(primary ? GOLD_DIM : TEXT_FAINT), QColor(LINE)};
    if (primary) {
        const QColor fill(hover_ ? GOLD_HI : GOLD);
        return {fill, QColor(ON_GOLD), fill};
    }
    const QColor fill(hover_ ? CARD_HI : CARD);
    if (kind_ == "danger") return {fill, QColor(RED), QColor(RED)};
    return {fill, QColor(GOLD), QColor(LINE)};
}

void Btn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    const BtnColors c = colors();
    const int w = width(), h = height();
    round_rect(painter, 1, 1, w - 1, h - 1, radius_, {c.fill, c.outline, 1});
    painter.setPen(c.text);
    painter.setFont(f(font_size_, true));
    painter.drawText(rect(), Qt::AlignCenter, text_);
    if (glow_) round_rect(painter, 2, 2, w - 2, h - 2, radius_, {std::nullopt, *glow_, std::max(2, px(2))});
}

void Btn::hover_strength(bool on) {
    if (!enabled_ || hover_ == on) return;
    hover_ = on;
    update();
}

void Btn::enterEvent(QEnterEvent*) {
    hover_strength(true);
}

void Btn::leaveEvent(QEvent*) {
    hover_strength(false);
}

void Btn::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Taken here, so no handler behind the button sees the press.
    event->accept();
    if (enabled_ && command_) command_();
}

}  // namespace deck_ui
