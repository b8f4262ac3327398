/*
 * Builds plain Qt controls and colours them from the deck_ui palette, through each widget's own
 * palette or, for option menus, a style sheet. Every builder hands back a widget created under the
 * given parent, which then owns and deletes it. Menus, radio buttons and check boxes are small
 * subclasses that let the base class paint first and then draw on top, asking deck_ui whether
 * focus should show. Design sizes go through px() and f() before Qt sees them.
 */
#include "zenvel/qt/widgets.hpp"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPolygonF>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "deck_ui/focus_ring.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"

namespace zenvel_qt {

using deck_ui::f;
using deck_ui::px;

// Passes the length along, so the view needs no terminating zero and may be a slice of a longer
// text.
QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QWidget* frame(QWidget* parent, const char* background) {
    auto* w = new QWidget(parent);
    // A plain child widget paints no background of its own; without this the Window colour set
    // below would not show.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(background));
    w->setPalette(p);
    return w;
}

// Edits a copy of the current palette and sets it back, so the label's other colours stay. A
// QLabel draws its text in the WindowText role, so this also works for recolouring a label later.
void paint_text(QWidget* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

QLabel* label(QWidget* parent, const QString& text, const char* colour, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    // Keeps the text at the top when a layout makes the label taller than its lines; QLabel would
    // otherwise centre it vertically.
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

// The menu's arrow is drawn rather than left to the style sheet, which
// shows none once the drop-down is styled.
class OptionMenu : public QComboBox {
public:
    static constexpr int ARROW_AREA = 16;  // design pixels at the right edge

    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(isEnabled() ? deck_ui::TEXT_DIM : deck_ui::TEXT_FAINT));
        // Centre of the strip the style sheet reserves for the drop-down. At a scale of 1, a menu
        // 200 wide puts it at x = 192, and the triangle spans 188 to 196, from 2 above the middle
        // to 3 below it.
        const QPointF mid(width() - px(ARROW_AREA) / 2.0, height() / 2.0);
        const double half = px(4);
        painter.drawPolygon(QPolygonF{{mid.x() - half, mid.y() - half / 2}, {mid.x() + half, mid.y() - half / 2},
                                      {mid.x(), mid.y() + half / 2 + 1}});
        // Drawn last so that nothing covers the ring, and inset by one pixel to keep its line
        // inside the widget.
        if (deck_ui::shows_focus(*this))
            deck_ui::focus_ring(painter, QRectF(rect()).adjusted(1, 1, -1, -1), px(4), QColor(deck_ui::GOLD));
    }
};

// A radio button or check box with the kit's ring around its text.
template <class Choice, QStyle::SubElement FocusRect>
class RingedChoice : public Choice {
public:
    using Choice::Choice;

protected:
    // Asks the current style where this control's text sits, so the ring follows the text's length
    // and font. FocusRect must be the sub-element that matches Choice, since radio buttons and
    // check boxes are measured separately.
    void paintEvent(QPaintEvent* event) override {
        Choice::paintEvent(event);
        if (!deck_ui::shows_focus(*this)) return;
        QStyleOptionButton option;
        this->initStyleOption(&option);
        const QRect around = this->style()->subElementRect(FocusRect, &option, this);
        QPainter painter(this);
        deck_ui::focus_ring(painter, QRectF(around).adjusted(1, 1, -1, -1), px(3), QColor(deck_ui::GOLD));
    }
};

}  // namespace

// The references in `choices` are needed only during this call, because each item is copied into a
// QString.
QComboBox* option_menu(QWidget* parent, const MenuChoices& choices) {
    auto* menu = new OptionMenu(parent);
    menu->setObjectName(choices.name);
    for (const auto& item : choices.items) menu->addItem(qs(item));
    // Selects by text. If no item matches, the menu stays on the first item, which Qt chose when
    // it was added; an empty list leaves nothing chosen.
    menu->setCurrentText(qs(choices.current));
    menu->setEnabled(choices.enabled);
    menu->setFont(f(10, true));
    // The drop-down list is a separate view with its own font: regular weight here, against the
    // bold of the closed menu.
    menu->view()->setFont(f(10));
    menu->setFocusPolicy(Qt::StrongFocus);
    // Works together with the policy below: the width follows this character count, not the
    // longest item, so a long entry does not widen the menu.
    menu->setMinimumContentsLength(choices.chars);
    menu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    using namespace deck_ui;
    // Each arg() call fills the lowest-numbered markers still left, so the calls must keep the
    // order of the numbers: %1 and %2 are CARD and TEXT, %3 and %4 the paddings, and so on to %9,
    // ON_GOLD. The pixel sizes become fixed text here, while paintEvent asks px() again at every
    // paint.
    menu->setStyleSheet(QString("QComboBox { background: %1; color: %2; border: none; padding: %3px %4px; }"
                                "QComboBox:hover { background: %5; color: %2; }"
                                "QComboBox:disabled { color: %6; }"
                                "QComboBox::drop-down { border: none; width: %7px; }"
                                "QComboBox::down-arrow { image: none; }"
                                "QComboBox QAbstractItemView { background: %1; color: %2; border: none;"
                                " outline: none; selection-background-color: %8; selection-color: %9; }")
                            .arg(CARD, TEXT)
                            .arg(px(3))
                            .arg(px(8))
                            .arg(CARD_HI, TEXT_FAINT)
                            .arg(px(OptionMenu::ARROW_AREA))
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
    // The calls above name no colour group and so write all of them, disabled included. These
    // overrides must come after, or the faint text would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(TEXT_FAINT));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(TEXT_FAINT));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(CARD));
    // The style outlines a focused indicator in this colour: the kit's gold,
    // like the ring.
    p.setColor(QPalette::Highlight, QColor(GOLD));
    w->setPalette(p);
    w->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace

QRadioButton* radio(QWidget* parent, const QString& text) {
    auto* r = new RingedChoice<QRadioButton, QStyle::SE_RadioButtonFocusRect>(text, parent);
    r->setFont(f(10, true));
    style_choice(r);
    return r;
}

QCheckBox* check_box(QWidget* parent, const QString& text) {
    auto* c = new RingedChoice<QCheckBox, QStyle::SE_CheckBoxFocusRect>(text, parent);
    c->setFont(f(10));
    style_choice(c);
    return c;
}

// The design size is converted once, when the spacing is added.
void gap(QBoxLayout* layout, int design_px) {
    layout->addSpacing(px(design_px));
}

}  // namespace zenvel_qt
