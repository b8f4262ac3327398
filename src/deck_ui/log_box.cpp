#include "deck_ui/log_box.hpp"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"

namespace deck_ui {

QColor tag_colour(LogTag tag) {
    return QColor(tag_hex(tag));
}

LogBox::LogBox(QWidget* parent, int height) : QFrame(parent), txt(new QPlainTextEdit(this)) {
    setStyleSheet(QString("LogBox, QFrame { background: %1; border: none; }").arg(BG));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(txt);
    txt->setReadOnly(true);
    txt->setFont(mono(9));
    txt->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txt->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txt->setFrameShape(QFrame::NoFrame);
    txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt->setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: none;"
                               " padding: %3px %4px; selection-background-color: %5; }"
                               "QScrollBar:vertical { background: %6; width: %7px; margin: 0; border: none; }"
                               "QScrollBar::handle:vertical { background: %8; min-height: %9px; }"
                               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                           .arg(LOG_BG, TEXT)
                           .arg(px(8))
                           .arg(px(10))
                           .arg(CARD_HI, TROUGH)
                           .arg(px(12))
                           .arg(CARD)
                           .arg(px(20)));
    const int lines = txt->fontMetrics().lineSpacing() * height;
    txt->setFixedHeight(lines + 2 * px(8) + 2 * static_cast<int>(txt->document()->documentMargin()));
}

void LogBox::write(const QString& msg, LogTag tag) {
    QTextCharFormat format;
    format.setForeground(tag_colour(tag));
    QTextCursor cursor(txt->document());
    cursor.movePosition(QTextCursor::End);
    // The box always ends in an empty last block: each line brings its own
    // break, so writing "abc" and "abc\n" both add one line.
    const QString body = msg.endsWith('\n') ? msg.chopped(1) : msg;
    cursor.insertText(body, format);
    cursor.insertText("\n", format);
    txt->verticalScrollBar()->setValue(txt->verticalScrollBar()->maximum());
    txt->moveCursor(QTextCursor::End);
    txt->ensureCursorVisible();
}

void LogBox::clear() {
    txt->clear();
}

QString LogBox::text() const {
    const QString all = txt->toPlainText();
    return all.endsWith('\n') ? all.chopped(1) : all;
}

}  // namespace deck_ui
