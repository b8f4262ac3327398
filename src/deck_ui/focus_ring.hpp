#pragma once
// The keyboard's place in the window: a ring in the kit's style on the
// control that has the focus, shown once the keyboard has moved the focus
// (Tab, a shortcut), as the toolkit's own controls do; a click alone shows
// none.

class QColor;
class QPainter;
class QRectF;
class QWidget;

namespace deck_ui {

// Whether `w` has the focus and its window is being used from the keyboard.
bool shows_focus(const QWidget& w);

// How wide the ring is drawn: two pixels at the least, so it reads at every
// zoom.
int focus_ring_width();

// The ring along `ring`, with rounded corners of `radius`, in `colour`.
void focus_ring(QPainter& painter, const QRectF& ring, double radius, const QColor& colour);

}  // namespace deck_ui
