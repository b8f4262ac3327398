#pragma once
// UTF-8 helpers. Text is UTF-8 std::string everywhere inside the program;
// these convert at the edges (file system paths, code point work).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv_core {

// Decodes UTF-8; every invalid sequence becomes one U+FFFD, following the
// Unicode "maximal subpart" practice.
std::u32string utf8_decode(std::string_view s);
std::string utf8_encode(std::u32string_view s);
// Replaces invalid sequences with U+FFFD, leaves valid text unchanged.
std::string utf8_sanitize(std::string_view s);
// Whether utf8_sanitize would leave the text as it is.
bool utf8_valid(std::string_view s);

// A name as the system stores it (bytes here, UTF-16 on Windows).
using NativeText = std::basic_string_view<std::filesystem::path::value_type>;

// Names and paths as UTF-8 and back (path_text_*.cpp). What the other side
// cannot say (an unpaired surrogate in a Windows name, invalid UTF-8
// becoming a Windows name) becomes U+FFFD; POSIX names pass as the bytes
// they are.
std::string native_utf8(NativeText name);
std::string path_utf8(const std::filesystem::path& p);
std::filesystem::path utf8_path(std::string_view s);

// The name as UTF-8 when that names the same entry again once converted
// back; no value for a name that UTF-8 cannot carry unchanged.
std::optional<std::string> exact_utf8(NativeText name);

std::string ascii_lower(std::string_view s);
// Comparisons that ignore the case of ASCII letters, without a copy.
bool ascii_iequals(std::string_view a, std::string_view b);
bool ascii_iends_with(std::string_view s, std::string_view suffix);
// Lower-cases letters of the common alphabets (Latin, Greek, Cyrillic, full
// width), enough to sort folder names the way people expect.
std::string lower_text(std::string_view s);

bool is_unicode_space(char32_t c);

// Every byte other than ASCII letters, digits and the bytes of `keep`
// written as "%" and two upper-case hex digits.
std::string percent_encode(std::string_view bytes, std::string_view keep);

}  // namespace zv_core
