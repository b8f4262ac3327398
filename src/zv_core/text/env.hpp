#pragma once

#include <optional>
#include <string>

namespace zv_core::platform {

// An environment variable as UTF-8; no value when it is unset or empty.
std::optional<std::string> env_text(const char* name);

}  // namespace zv_core::platform
