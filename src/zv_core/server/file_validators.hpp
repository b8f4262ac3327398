#pragma once
// The validators of a served file and the conditional headers that compare
// against them: a phone that lost a download half way asks for the rest
// only of the version it already holds, and a player asking again is told
// nothing changed.

#include <cstdint>
#include <string>
#include <string_view>

#include "zv_core/server/file_io.hpp"

namespace zv_core {

// A strong entity tag, quoted: the size, the change time in nanoseconds and
// the file's number on its volume, in hexadecimal. A file rewritten or
// replaced gets another one.
std::string entity_tag(const platform::FileStamp& stamp);

// Last-Modified: the change time in the HTTP date format.
std::string last_modified(const platform::FileStamp& stamp);

// If-None-Match: "*", or a list of tags of which one names `tag` (weak
// comparison: "W/" is ignored). A malformed list names nothing.
bool none_match(std::string_view header, std::string_view tag);

// If-Range: a Range request counts only when this is exactly the current
// strong tag or exactly the Last-Modified text.
bool range_still_valid(std::string_view if_range, std::string_view tag, std::string_view modified);

}  // namespace zv_core
