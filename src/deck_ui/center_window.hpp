#pragma once
// Places a window for a wanted size in design pixels: never wider than the
// screen less 40 px or taller than the screen less 80 px, centred across,
// and 30 px above the middle but never above the top.

#include <QRect>
#include <QSize>

class QWidget;

namespace deck_ui {

QRect center_geometry(QSize screen, int w, int h);
void center_window(QWidget* window, int w, int h);

}  // namespace deck_ui
