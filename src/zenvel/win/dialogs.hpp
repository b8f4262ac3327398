#pragma once
// The window's dialogs on Win32: yes/no with No as the default, a warning,
// a notice, one line of text, and the folder picker.

#include <windows.h>

#include <optional>
#include <string>

namespace zenvel_win {

bool yes_no_box(HWND owner, const std::string& title, const std::string& text);
void warning_box(HWND owner, const std::string& title, const std::string& text);
void info_box(HWND owner, const std::string& title, const std::string& text);
std::optional<std::string> line_box(HWND owner, const std::string& title, const std::string& prompt);
// The chosen folder, or empty when the picker was cancelled.
std::string ask_dir(HWND owner, const std::string& start);

}  // namespace zenvel_win
