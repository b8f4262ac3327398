#pragma once
// The kit's two fonts on GDI at the kit's sizes: the interface font and the
// log's. Each family is the first of a list that the system has, so a
// missing family never leaves text undrawn. Fonts follow the screen's scale
// and the zoom (deck_ui::scale()); drop_fonts() after either changes, for
// these and for the labels' DirectWrite formats.

#include <windows.h>

namespace deck_ui::win {

HFONT ui_font(int size = 11, bool bold = false);
HFONT mono_font(int size = 9);
void drop_fonts();
// The log font's family, for controls that take a family name.
const wchar_t* mono_family();

}  // namespace deck_ui::win
