/*
 * Draws an address centred in at most two lines. paintEvent has address_lines split and shorten
 * the text for the label's current width, so the lines are worked out again at each paint. The
 * size hints reserve both lines whatever the text is.
 */
#include "zenvel/qt/address_label.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "deck_ui/scale.hpp"

namespace zenvel_qt {

namespace {

constexpr int kLines = 2;

}  // namespace

QStringList address_lines(const QString& address, const QFontMetrics& metrics, int width) {
    if (address.isEmpty()) return {};
    if (metrics.horizontalAdvance(address) <= width) return {address};
    // Before the query ("?k=" and the pass code), else after the last
    // slash: the points where a reader expects an address to go on.
    qsizetype split = address.indexOf('?');
    if (split <= 0) split = address.lastIndexOf('/') + 1;
    QStringList lines;
    if (split > 0 && split < address.size())
        lines << address.left(split) << address.mid(split);
    else
        lines << address;
    for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideMiddle, width);
    return lines;
}

AddressLabel::AddressLabel(QWidget* parent, int max_width) : QLabel(parent), max_width_(max_width) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize AddressLabel::sizeHint() const {
    return {max_width_, fontMetrics().lineSpacing() * kLines};
}

QSize AddressLabel::minimumSizeHint() const {
    // Smaller than the size hint, so a layout can narrow the label.
    return {std::min(max_width_, deck_ui::px(60)), fontMetrics().lineSpacing() * kLines};
}

void AddressLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int width = std::min(this->width(), max_width_);
    const QFontMetrics metrics = fontMetrics();
    // A label 300 wide with a 200 limit starts its text box at x = 50.
    const QRect line_box((this->width() - width) / 2, 0, width, metrics.lineSpacing());
    const QStringList lines = address_lines(text(), metrics, width);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(line_box.translated(0, static_cast<int>(i) * metrics.lineSpacing()), Qt::AlignHCenter | Qt::AlignTop,
                         lines[i]);
}

}  // namespace zenvel_qt
