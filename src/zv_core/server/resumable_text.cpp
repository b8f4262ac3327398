/*
 * Checks and parses the texts of upload requests without keeping any state. Each parser returns a
 * complete result or nothing, so a malformed text never yields a partial one.
 */
#include "zv_core/server/resumable_text.hpp"

#include <limits>

#include "zv_core/text/base64.hpp"

namespace zv_core {

namespace {

bool id_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool key_char(char c) { return c > ' ' && c < 0x7F && c != ','; }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

bool valid_upload_id(std::string_view id) {
    if (id.size() < UPLOAD_ID_MIN || id.size() > UPLOAD_ID_MAX) return false;
    for (const char c : id)
        if (!id_char(c)) return false;
    return true;
}

std::optional<std::uint64_t> parse_upload_number(std::string_view text) {
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot pass the limit. At 922337203685477580 a
        // further 7 gives exactly 2^63 - 1, while an 8 lowers the bound to 922337203685477579 and
        // is refused.
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::map<std::string, std::string>> parse_upload_metadata(std::string_view text) {
    std::map<std::string, std::string> pairs;
    // A blank header is valid and gives an empty map, unlike an empty pair between commas or after
    // the last one, which fails the key check below.
    if (trim_blanks(text).empty()) return pairs;
    while (true) {
        // In "name YS50eHQ=,draft" the first pass stores "a.txt" under "name"; the second finds no
        // comma and no blank, stores "draft" with an empty value and returns.
        const std::size_t comma = text.find(',');
        const std::string_view pair = trim_blanks(text.substr(0, comma));
        const std::size_t blank = pair.find(' ');
        const std::string_view key = pair.substr(0, blank);
        if (key.empty()) return std::nullopt;
        for (const char c : key)
            if (!key_char(c)) return std::nullopt;
        std::string value;
        if (blank != std::string_view::npos) {
            auto decoded = base64_decode(pair.substr(blank + 1));
            if (!decoded) return std::nullopt;
            value = std::move(*decoded);
        }
        // emplace leaves an existing key alone and reports false, which is how a repeat is caught.
        if (!pairs.emplace(std::string(key), std::move(value)).second) return std::nullopt;
        if (comma == std::string_view::npos) return pairs;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace zv_core
