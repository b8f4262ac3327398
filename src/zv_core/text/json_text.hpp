#pragma once
// Writes JSON text directly, for the one answer that is large and frequent:
// a folder listing of thousands of entries. Same text as the JSON library's
// compact form: non-ASCII as itself, invalid UTF-8 replaced by U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>

namespace zv_core {

// Appends `text` as a JSON string literal, quotes included.
void append_json_string(std::string& out, std::string_view text);
void append_json_number(std::string& out, std::int64_t n);
void append_json_number(std::string& out, std::uint64_t n);

}  // namespace zv_core
