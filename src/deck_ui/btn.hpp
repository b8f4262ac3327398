#pragma once
// The kit's button: drawn by itself (rounded body, bold label, optional
// glow ring), acting on the press of the left button, with hover only while
// enabled. It is a button to the keyboard and to screen readers too: it
// takes the focus, Space or Enter presses it, and it reports its text as
// its name.

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace deck_ui {

struct BtnColors {
    QColor fill, text, outline;
    bool operator==(const BtnColors&) const = default;
};

class Btn : public QAbstractButton {
    Q_OBJECT

public:
    // Sizes in design pixels; the background defaults to the parent's.
    Btn(QWidget* parent, const QString& text, std::function<void()> command = {},
        const QString& kind = "primary", int width = 140, int height = 38, int radius = 9, int font_size = 10,
        std::optional<QColor> background = std::nullopt);

    void set_text(const QString& text, std::optional<int> width = std::nullopt);
    void set_glow(std::optional<QColor> colour);
    // A disabled button is left out of the keyboard's round and reported
    // as unavailable.
    void set_enabled(bool v);

    const QString& kind() const { return kind_; }
    bool enabled() const { return isEnabled(); }
    bool hover() const { return hover_; }
    BtnColors colors() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void hover_strength(bool on);
    void run();
    void draw_label(QPainter& painter, const QColor& colour);

    std::function<void()> command_;
    QString kind_;
    int radius_;
    int font_size_;
    QColor background_;
    bool hover_ = false;
    std::optional<QColor> glow_;
};

}  // namespace deck_ui
