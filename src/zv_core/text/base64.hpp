#pragma once

#include <string>
#include <string_view>

namespace zv_core {

// Standard base64 ("+" and "/", "=" padding, no line breaks).
std::string base64_encode(std::string_view bytes);

}  // namespace zv_core
