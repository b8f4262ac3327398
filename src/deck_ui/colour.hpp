#pragma once
// Palette names as the toolkit's colours.

#include <QColor>
#include <string_view>

#include "deck_ui/palette.hpp"

namespace deck_ui {

inline QColor colour(std::string_view name) {
    return QColor(palette_hex(name));
}

}  // namespace deck_ui
