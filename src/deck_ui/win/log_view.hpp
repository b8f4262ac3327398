#pragma once
// The activity log on Win32: a read-only rich edit box with a line per
// message in its tag's colour, in the log's font, scrolled to the end.
// Lines are never trimmed and carry no time stamp.

#include <windows.h>

#include <string_view>

#include "deck_ui/log_tag.hpp"

namespace deck_ui::win {

// Loads the rich edit library; false when the system has none.
bool load_rich_edit();

HWND make_log(HWND parent, int id);
// Adds `text` as one line (a final line break is not doubled).
void log_write(HWND log, std::string_view text, LogTag tag);
// After a zoom or a move to another screen: every line so far in the dim
// colour and the font at the current scale, as a rebuilt window shows them.
void log_restyle(HWND log);

}  // namespace deck_ui::win
