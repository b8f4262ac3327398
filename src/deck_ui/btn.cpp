#include "deck_ui/btn.hpp"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "deck_ui/focus_ring.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/round_rect.hpp"
#include "deck_ui/scale.hpp"

namespace deck_ui {

Btn::Btn(QWidget* parent, const QString& text, std::function<void()> command, const QString& kind, int width,
         int height, int radius, int font_size, std::optional<QColor> background)
    : QAbstractButton(parent),
      command_(std::move(command)),
      kind_(kind),
      radius_(px(radius)),
      font_size_(font_size),
      background_(background.value_or(parent ? parent->palette().color(parent->backgroundRole())
                                             : QColor(BG))) {
    setText(text);
    setFixedSize(px(width), px(height));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A disabled button still takes its press: nothing behind it sees one.
    setAttribute(Qt::WA_NoMousePropagation);
    // The keyboard (Space) and screen readers (their press action) click;
    // the mouse acts on the press, below.
    connect(this, &QAbstractButton::clicked, this, [this] { run(); });
}

void Btn::set_text(const QString& text, std::optional<int> width) {
    setText(text);
    if (width) setFixedWidth(px(*width));
    update();
}

void Btn::set_glow(std::optional<QColor> colour) {
    if (colour == glow_) return;
    glow_ = colour;
    update();
}

void Btn::set_enabled(bool v) {
    setEnabled(v);
    setCursor(v ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

BtnColors Btn::colors() const {
    const bool primary = kind_ == "primary";
    if (!enabled()) return {QColor(CARD), QColor(primary ? GOLD_DIM : TEXT_FAINT), QColor(LINE)};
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
    draw_label(painter, c.text);
    if (glow_) round_rect(painter, 2, 2, w - 2, h - 2, radius_, {std::nullopt, *glow_, std::max(2, px(2))});
    if (shows_focus(*this)) {
        // Inside the edge, in the label's colour, so it shows on every fill.
        const int inset = std::max(2, px(2));
        focus_ring(painter, QRectF(QPointF(1 + inset, 1 + inset), QPointF(w - 1 - inset, h - 1 - inset)),
                   radius_ - inset, c.text);
    }
}

// The label is one colour, emoji included: a colour glyph such as the lock
// on a locked share's tab is gold itself and would vanish into a gold fill.
void Btn::draw_label(QPainter& painter, const QColor& colour) {
    const qreal ratio = devicePixelRatioF();
    QImage label(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    label.setDevicePixelRatio(ratio);
    label.fill(Qt::transparent);
    QPainter ink(&label);
    ink.setPen(colour);
    ink.setFont(f(font_size_, true));
    ink.drawText(rect(), Qt::AlignCenter, text());
    ink.setCompositionMode(QPainter::CompositionMode_SourceIn);
    ink.fillRect(rect(), colour);
    ink.end();
    painter.drawImage(QPointF(0, 0), label);
}

void Btn::hover_strength(bool on) {
    if (!enabled() || hover_ == on) return;
    hover_ = on;
    update();
}

void Btn::enterEvent(QEnterEvent*) {
    hover_strength(true);
}

void Btn::leaveEvent(QEvent*) {
    hover_strength(false);
}

void Btn::run() {
    if (enabled() && command_) command_();
}

void Btn::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // Taken here, so no handler behind the button sees the press.
    event->accept();
    run();
}

void Btn::keyPressEvent(QKeyEvent* event) {
    // Space is the toolkit's (down on the press, a click on the release);
    // Enter presses at once, as it does in a dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace deck_ui
