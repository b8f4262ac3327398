#include "zenvel/qt/widgets.hpp"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QRadioButton>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"

namespace zenvel_qt {

using deck_ui::f;
using deck_ui::px;

QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QWidget* frame(QWidget* parent, const char* background) {
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(background));
    w->setPalette(p);
    return w;
}

void paint_text(QWidget* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

QLabel* label(QWidget* parent, const QString& text, const char* colour, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paint_text(l, QColor(colour));
    return l;
}

// A word-wrapped label re-wraps at whatever width its layout gives it; it
// must not hold the window wider than it is, so it asks for no width of its
// own, and takes the height its lines need at that width.
void autowrap(QLabel* label) {
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

namespace {

// Lays the text out in lines of at most `width`, breaking inside a word
// only when it does not fit; returns the height.
int lay_out(QTextLayout& layout, int width) {
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition({0, y});
        y += line.height();
    }
    layout.endLayout();
    return qCeil(y);
}

}  // namespace

WrapLabel::WrapLabel(QWidget* parent, int max_width) : QLabel(parent), max_width_(max_width) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapLabel::heightForWidth(int width) const {
    if (text().isEmpty()) return fontMetrics().height();
    QTextLayout layout(text(), font());
    return lay_out(layout, std::min(width, max_width_));
}

QSize WrapLabel::sizeHint() const {
    const int width = std::min(max_width_, fontMetrics().horizontalAdvance(text()) + 1);
    return {width, heightForWidth(width)};
}

QSize WrapLabel::minimumSizeHint() const {
    return {std::min(max_width_, px(60)), heightForWidth(max_width_)};
}

void WrapLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int width = std::min(this->width(), max_width_);
    QTextLayout layout(text(), font());
    lay_out(layout, width);
    layout.draw(&painter, QPointF((this->width() - width) / 2.0, 0));
}

QComboBox* option_menu(QWidget* parent, const MenuChoices& choices) {
    auto* menu = new QComboBox(parent);
    menu->setObjectName(choices.name);
    for (const auto& item : choices.items) menu->addItem(qs(item));
    menu->setCurrentText(qs(choices.current));
    menu->setEnabled(choices.enabled);
    menu->setFont(f(10, true));
    menu->view()->setFont(f(10));
    menu->setFocusPolicy(Qt::NoFocus);
    menu->setMinimumContentsLength(choices.chars);
    menu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    using namespace deck_ui;
    menu->setStyleSheet(QString("QComboBox { background: %1; color: %2; border: none; padding: %3px %4px; }"
                                "QComboBox:hover { background: %5; color: %2; }"
                                "QComboBox:disabled { color: %6; }"
                                "QComboBox::drop-down { border: none; width: %7px; }"
                                "QComboBox QAbstractItemView { background: %1; color: %2; border: none;"
                                " outline: none; selection-background-color: %8; selection-color: %9; }")
                            .arg(CARD, TEXT)
                            .arg(px(3))
                            .arg(px(8))
                            .arg(CARD_HI, TEXT_FAINT)
                            .arg(px(14))
                            .arg(GOLD, ON_GOLD));
    return menu;
}

namespace {

void style_choice(QWidget* w) {
    using namespace deck_ui;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(BG));
    p.setColor(QPalette::WindowText, QColor(TEXT));
    p.setColor(QPalette::Base, QColor(CARD));  // the indicator's fill
    p.setColor(QPalette::Text, QColor(TEXT));  // its mark
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(TEXT_FAINT));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(TEXT_FAINT));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(CARD));
    w->setPalette(p);
    w->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

QRadioButton* radio(QWidget* parent, const QString& text) {
    auto* r = new QRadioButton(text, parent);
    r->setFont(f(10, true));
    style_choice(r);
    return r;
}

QCheckBox* check_box(QWidget* parent, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setFont(f(10));
    style_choice(c);
    return c;
}

void gap(QBoxLayout* layout, int design_px) {
    layout->addSpacing(px(design_px));
}

}  // namespace zenvel_qt
