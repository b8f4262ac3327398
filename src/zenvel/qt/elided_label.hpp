#pragma once
// A label of one line that shows as much of its text as fits its width and
// ends with an ellipsis where it is cut. Its text is drawn as plain text,
// whatever it looks like: it may come from a phone.

#include <QLabel>

namespace zenvel_qt {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as drawn at the label's width now.
    QString shown_text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zenvel_qt
