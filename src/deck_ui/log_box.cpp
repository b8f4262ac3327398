#include "deck_ui/log_box.hpp"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "deck_ui/focus_ring.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"

namespace deck_ui {

QColor tag_colour(LogTag tag) {
    return QColor(tag_hex(tag));
}

namespace {

// The text box asks for its lines and no more, so that the height a layout
// hands out beyond every control's wish is what makes the log taller.
class LogText : public QPlainTextEdit {
public:
    explicit LogText(QWidget* parent) : QPlainTextEdit(parent) {}

    QSize sizeHint() const override { return {QPlainTextEdit::sizeHint().width(), minimumHeight()}; }
};

}  // namespace

LogBox::LogBox(QWidget* parent, int height) : QFrame(parent), txt(new LogText(this)) {
    setStyleSheet(QString("LogBox, QFrame { background: %1; border: none; }").arg(BG));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(txt);
    txt->setReadOnly(true);
    // Read from the keyboard as well: the arrows and Page keys scroll, and
    // Tab leaves for the next control.
    txt->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txt->setTabChangesFocus(true);
    txt->setFocusPolicy(Qt::StrongFocus);
    txt->setFont(mono(9));
    txt->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txt->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txt->setFrameShape(QFrame::NoFrame);
    txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The border is the focus ring: the log's own background until the
    // box has the keyboard, then gold.
    txt->setStyleSheet(QString("QPlainTextEdit { background: %1; color: %2; border: %10px solid %1;"
                               " padding: %3px %4px; selection-background-color: %5; }"
                               "QPlainTextEdit:focus { border-color: %11; }"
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
                           .arg(px(20))
                           .arg(focus_ring_width())
                           .arg(GOLD));
    const int lines = txt->fontMetrics().lineSpacing() * height;
    txt->setMinimumHeight(lines + 2 * px(8) + 2 * static_cast<int>(txt->document()->documentMargin()) +
                          2 * focus_ring_width());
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
