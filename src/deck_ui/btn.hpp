#pragma once
// The kit's button: drawn by itself (rounded body, bold label, optional
// glow ring), acting on the press of the left button, with hover only while
// enabled.

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace deck_ui {

struct BtnColors {
    QColor fill, text, outline;
    bool operator==(const BtnColors&) const = default;
};

class Btn : public QWidget {
    Q_OBJECT

public:
    // Sizes in design pixels; the background defaults to the parent's.
    Btn(QWidget* parent, const QString& text, std::function<void()> command = {},
        const QString& kind = "primary", int width = 140, int height = 38, int radius = 9, int font_size = 10,
        std::optional<QColor> background = std::nullopt);

    void set_text(const QString& text, std::optional<int> width = std::nullopt);
    void set_glow(std::optional<QColor> colour);
    void set_enabled(bool v);

    const QString& text() const { return text_; }
    const QString& kind() const { return kind_; }
    bool enabled() const { return enabled_; }
    bool hover() const { return hover_; }
    BtnColors colors() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void hover_strength(bool on);

    QString text_;
    std::function<void()> command_;
    QString kind_;
    int radius_;
    int font_size_;
    QColor background_;
    bool enabled_ = true;
    bool hover_ = false;
    std::optional<QColor> glow_;
};

}  // namespace deck_ui
