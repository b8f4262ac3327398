/*
 * Builds a heading row from nested widgets: a label, then a holder carrying the one-pixel line.
 * Both descend from the row, so deleting the row deletes them too.
 */
#include "deck_ui/section.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"

namespace deck_ui {

QWidget* section(QWidget* parent, const QString& title) {
    auto* row = new QWidget(parent);
    row->setObjectName("section");
    // A plain widget fills itself with its palette's window colour only when this is set.
    row->setAutoFillBackground(true);
    QPalette p = row->palette();
    p.setColor(QPalette::Window, QColor(BG));
    row->setPalette(p);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(12));

    auto* label = new QLabel(title, row);
    label->setFont(f(11, true));
    label->setStyleSheet(QString("color: %1; background: transparent;").arg(GOLD));
    layout->addWidget(label);

    // The rule sits half its top margin below the title's middle.
    auto* holder = new QWidget(row);
    auto* rule_layout = new QVBoxLayout(holder);
    // The margin is the holder's own, so it lowers the line without moving the title.
    rule_layout->setContentsMargins(0, px(9), 0, 0);
    auto* rule = new QFrame(holder);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QString("background: %1; border: none;").arg(LINE));
    rule_layout->addWidget(rule, 0, Qt::AlignVCenter);
    // Stretch 1 against the label's 0 hands the holder the spare width.
    layout->addWidget(holder, 1);
    return row;
}

}  // namespace deck_ui
