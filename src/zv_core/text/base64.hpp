#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zv_core {

// Standard base64 ("+" and "/", "=" padding, no line breaks).
std::string base64_encode(std::string_view bytes);
// The bytes of standard base64 text; no value for text that is not exactly
// that (wrong letters, missing or misplaced padding, bits left over).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zv_core
