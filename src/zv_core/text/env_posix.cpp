#include <cstdlib>

#include "zv_core/text/env.hpp"

namespace zv_core::platform {

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace zv_core::platform
