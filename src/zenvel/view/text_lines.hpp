#pragma once
// How the log, the window and the balloon speak of a text a phone sent.
// Always as plain text on one line: a text is shown and copied, never run,
// opened or made a link.

#include <cstddef>
#include <string>
#include <string_view>

namespace zenvel {

// The text cut to `chars` characters with "…" after it, its line breaks
// shown as " ⏎ ".
std::string text_preview(std::string_view text, std::size_t chars);
// "💬 iPhone 傳來一段文字：「https://…」"
std::string text_log_line(const std::string& device, std::string_view text);
// The window's line above its copy button: "💬 iPhone 傳來的文字：https://…"
std::string text_window_line(const std::string& device, std::string_view text);
// "收到 iPhone 傳來的文字：https://…"
std::string text_balloon(const std::string& device, std::string_view text);

}  // namespace zenvel
