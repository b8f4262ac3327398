#pragma once
// A small round status light: "up" green, "down" red, "busy" amber,
// anything else faint.

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

namespace deck_ui {

class Dot : public QWidget {
    Q_OBJECT

public:
    explicit Dot(QWidget* parent, std::optional<QColor> background = std::nullopt);

    void set(const QString& state);
    const QString& state() const { return state_; }
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;
    QString state_ = "unknown";
};

}  // namespace deck_ui
