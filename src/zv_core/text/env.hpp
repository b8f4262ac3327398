#pragma once

#include <optional>
#include <string>

namespace zv_core::platform {

// An environment variable as UTF-8; no value when it is unset or empty.
std::optional<std::string> env_text(const char* name);

// This machine's own network name as UTF-8 (the host name the system
// answers to), or empty when the system gives none.
std::string machine_name();

}  // namespace zv_core::platform
