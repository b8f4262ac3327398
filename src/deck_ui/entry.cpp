#include "deck_ui/entry.hpp"

#include <QFontMetrics>

#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"

namespace deck_ui {

Entry::Entry(QWidget* parent, const QString& value, int width) : QLineEdit(parent) {
    setFont(f(10));
    setFrame(false);
    // A line edit draws its text cursor in the text colour; the field keeps
    // the palette's text colour rather than turning the text gold.
    setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: none; }").arg(CARD_HI, TEXT));
    setFixedWidth(QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) * width + px(8));
    if (!value.isEmpty()) setText(value);
}

}  // namespace deck_ui
