/*
 * Appends strings and whole numbers as JSON text to a buffer the caller owns. A string takes one
 * of two paths: printable ASCII without quotes or backslashes is copied whole, and the rest is
 * made valid UTF-8 first and then escaped. Numbers share one template for the signed and unsigned
 * forms.
 */
#include "zv_core/text/json_text.hpp"

#include <algorithm>
#include <charconv>

#include "zv_core/text/text.hpp"

namespace zv_core {

namespace {

void append_escape(std::string& out, char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out.push_back(kHex[(c >> 4) & 0xF]);
            out.push_back(kHex[c & 0xF]);
    }
}

template <typename Number>
void append_digits(std::string& out, Number n) {
    // The longest 64-bit values take 20 characters, sign included, so to_chars cannot run out of
    // room and its error code is not read.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    // Most names are printable ASCII: one look, and they go in whole.
    const auto plain = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
    };
    if (std::all_of(text.begin(), text.end(), plain)) {
        out.push_back('"');
        out.append(text);
        out.push_back('"');
        return;
    }
    // Others are nearly always valid UTF-8: copy only the ones that are not.
    const bool as_is = utf8_valid(text);
    // Must outlive the view below, which points into it when the text had to be repaired.
    const std::string sanitized = as_is ? std::string() : utf8_sanitize(text);
    const std::string_view valid = as_is ? text : std::string_view(sanitized);
    out.push_back('"');
    // Runs of bytes that need no escape go in whole.
    std::size_t run = 0;
    // For a"b the quote at index 1 first flushes "a", then its escape is added and run becomes 2,
    // and the append after the loop adds "b".
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // be escaped as control bytes.
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\') continue;
        out.append(valid.substr(run, i - run));
        append_escape(out, c);
        run = i + 1;
    }
    out.append(valid.substr(run));
    out.push_back('"');
}

void append_json_number(std::string& out, std::int64_t n) {
    append_digits(out, n);
}

void append_json_number(std::string& out, std::uint64_t n) {
    append_digits(out, n);
}

}  // namespace zv_core
