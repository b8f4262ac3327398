#pragma once
// One scaling rule for every size in the window: design pixels (96 dpi,
// zoom 1.0) become screen pixels through px, font points through f and mono.
// Controls take their sizes when built; a zoom change rebuilds the window.
// GUI thread only.

#include <QFont>
#include <QStringList>

class QWidget;

namespace deck_ui {

inline constexpr double ZOOM_MIN = 0.8;
inline constexpr double ZOOM_MAX = 1.6;
inline constexpr double ZOOM_STEP = 0.1;

// The kit-wide values: the screen's scale, the user's zoom and their product.
extern double _BASE_SCALE;
extern double USER_ZOOM;
extern double SCALE;

// The screen scale from the screen's dots per inch, limited to 1.0..2.0.
// Called once at start, after set_zoom and before any control is built.
void init_scaling(QWidget* root);
// Zero means the default 1.0; limited to ZOOM_MIN..ZOOM_MAX, 2 decimals.
void set_zoom(double value);
// False, and nothing changes, when the zoom is already at its limit.
bool bump_zoom(double delta);

// Rounds to the nearest integer, halves to the even neighbour.
int round_even(double value);
int px(double n);

// The interface font: the Windows family first, then the Linux stand-ins
// for Chinese, for emoji, and for the symbols neither of them has (✕).
QFont f(int size = 11, bool bold = false);
// The log's font.
QFont mono(int size = 9);

}  // namespace deck_ui
