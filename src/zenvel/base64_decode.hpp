#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zenvel {

// Standard, padded base64 to bytes; no value for anything else.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zenvel
