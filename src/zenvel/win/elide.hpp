#pragma once
// Text fitted to one line of a label: as much of it as its width holds,
// with an ellipsis where it is cut.

#include <windows.h>

#include <string>

namespace zenvel_win {

// `text` as the one-line label shows it in `width` pixels; the text itself
// when it fits, or when the label's font cannot be measured.
std::string elide(HWND label, const std::string& text, int width);

}  // namespace zenvel_win
