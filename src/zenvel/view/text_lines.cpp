/*
 * Puts a text from a phone on one line for three places, each wrapping text_preview in its own
 * wording and length limit. The text is decoded to code points first, so a cut cannot split a
 * UTF-8 sequence.
 */
#include "zenvel/view/text_lines.hpp"

#include "zv_core/text/text.hpp"

namespace zenvel {

namespace {

// The log and the window line show this much; the balloon less, as it
// has little room.
constexpr std::size_t kLineChars = 200;
constexpr std::size_t kBalloonChars = 60;

}  // namespace

std::string text_preview(std::string_view text, std::size_t chars) {
    const std::u32string all = zv_core::utf8_decode(text);
    std::u32string shown;
    for (std::size_t i = 0; i < all.size() && i < chars; ++i) {
        if (all[i] == U'\n')
            shown += U" ⏎ ";
        else
            shown += all[i];
    }
    // Measured on the input, where a line break counts as one character: "a\nbc" cut to 2 gives "a
    // ⏎ …".
    if (all.size() > chars) shown += U'…';
    return zv_core::utf8_encode(shown);
}

std::string text_log_line(const std::string& device, std::string_view text) {
    return "💬 " + device + " 傳來一段文字：「" + text_preview(text, kLineChars) + "」";
}

std::string text_window_line(const std::string& device, std::string_view text) {
    return "💬 " + device + " 傳來的文字：" + text_preview(text, kLineChars);
}

std::string text_balloon(const std::string& device, std::string_view text) {
    return "收到 " + device + " 傳來的文字：" + text_preview(text, kBalloonChars);
}

}  // namespace zenvel
