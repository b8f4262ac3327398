#pragma once
// The window's content for the current share, made from the controller's
// structure record as children of the page. Nothing here decides anything:
// what exists and what is enabled comes from the record; what the controls
// do is the shell's, by their roles.

#include <windows.h>

#include "zenvel/view/view.hpp"
#include "zenvel/win/controls.hpp"

namespace zenvel_win {

Controls build_body(HWND page, const zenvel::BodyView& b);

// Puts the controls in place for a page `width` wide and at least `height`
// high, with the log where the layout puts it; returns the height the
// content needs.
int lay_out(Controls& c, HWND log, int width, int height);

}  // namespace zenvel_win
