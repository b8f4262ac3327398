#pragma once
// The share's address under the QR code. It always takes the height of two
// lines, so the buttons under it stay put whether the share runs (an
// address) or not (none). A long address breaks only before its query, so
// the pass code stays whole on a line of its own; a line that is still too
// wide loses its middle to an ellipsis.

#include <QLabel>
#include <QStringList>

class QFontMetrics;

namespace zenvel_qt {

class AddressLabel : public QLabel {
    Q_OBJECT

public:
    // `max_width` in screen pixels; the text is centred in it.
    AddressLabel(QWidget* parent, int max_width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int max_width_;
};

// The lines `address` is drawn in, none wider than `width`.
QStringList address_lines(const QString& address, const QFontMetrics& metrics, int width);

}  // namespace zenvel_qt
