#pragma once
// The small HTTP text rules of the share server, kept free of any socket so
// each can be tested and fuzzed on its own.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv_core {

struct Target {
    std::string path;   // as sent, not percent-decoded
    std::string query;  // the text after the first "?", or ""
};
Target split_target(std::string_view target);

// Percent escapes decoded as UTF-8 (invalid sequences become U+FFFD); a "%"
// not followed by two hex digits stays as it is. With plus_is_space, "+"
// stands for a blank, as in form-encoded queries.
std::string percent_decode(std::string_view text, bool plus_is_space);

// Form-encoded pairs separated by "&". A parameter with an empty value or
// without "=" counts as absent; of repeated parameters the first counts.
std::map<std::string, std::string> parse_query(std::string_view query);

// The same text as every pair in the order sent, repeats included, names
// and values decoded as percent_decode does with "+" for a blank; a pair
// without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view text);

// The values of every cookie called `name` in a Cookie header, as sent:
// no unquoting, no decoding.
std::vector<std::string_view> cookie_values(std::string_view header, std::string_view name);

struct RangeRequest {
    enum class Kind { whole, partial, unsatisfiable } kind = Kind::whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;  // inclusive; meaningful for partial only
};
// A Range header value against a file of `size` bytes. Only one range of
// the form "bytes=A-B", "bytes=A-" or "bytes=-N" is honoured; anything else
// asks for the whole file.
RangeRequest parse_range(std::string_view header, std::uint64_t size);

// Content-Disposition for a file: the disposition, an ASCII fallback name
// and the exact name in RFC 5987 form. Never holds a control character.
std::string content_disposition(std::string_view name, bool attachment);

// Content type by the name's extension, "; charset=utf-8" on text types.
std::string content_type(std::string_view name);

// The HTTP date format in GMT: "Sun, 06 Nov 1994 08:49:37 GMT".
std::string http_date(std::chrono::system_clock::time_point when);

}  // namespace zv_core
