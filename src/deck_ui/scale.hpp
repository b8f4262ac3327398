#pragma once
// The kit's scaling on Qt: the screen's scale read from the window, and the
// fonts at the kit's sizes. The rule itself is in scale_rule.hpp.

#include <QFont>
#include <QStringList>

#include "deck_ui/scale_rule.hpp"

class QWidget;

namespace deck_ui {

// The screen scale from the root window's screen. Called once at start,
// after the stored zoom is set and before any control is built.
void init_scaling(QWidget* root);

// The interface font: the Windows family first, then the Linux stand-ins
// for Chinese, for emoji, and for the symbols neither of them has (✕).
QFont f(int size = 11, bool bold = false);
// The log's font.
QFont mono(int size = 9);

}  // namespace deck_ui
