#pragma once
// A dark single-line entry field.

#include <QLineEdit>
#include <QString>

namespace deck_ui {

class Entry : public QLineEdit {
    Q_OBJECT

public:
    // Width in characters.
    explicit Entry(QWidget* parent, const QString& value = {}, int width = 24);

    // The content without leading and trailing white space.
    QString text_value() const { return text().trimmed(); }
    void set_text(const QString& v) { setText(v); }
};

}  // namespace deck_ui
