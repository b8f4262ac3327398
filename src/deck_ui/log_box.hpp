#pragma once
// The activity log: a read-only text box with coloured tags and a slim
// scrollbar. Lines are never trimmed and carry no time stamp. It is at least
// `height` lines high and takes whatever height its layout gives it beyond
// that; the keyboard reaches it (Tab goes on past it, the arrows scroll).

#include <QFrame>
#include <QString>

#include "deck_ui/log_tag.hpp"

class QPlainTextEdit;

namespace deck_ui {

class LogBox : public QFrame {
    Q_OBJECT

public:
    explicit LogBox(QWidget* parent, int height = 14);

    // Adds msg as one line (a line break is added unless it ends with one)
    // in the tag's colour, then scrolls to the end.
    void write(const QString& msg, LogTag tag = LogTag::plain);
    void clear();
    // All text, without the final line break.
    QString text() const;

    QPlainTextEdit* const txt;
};

// The colour of a log tag.
QColor tag_colour(LogTag tag);

}  // namespace deck_ui
