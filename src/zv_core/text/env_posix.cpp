/*
 * Reads environment variables and the host name from the system.
 */
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "zv_core/text/env.hpp"

namespace zv_core::platform {

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::string machine_name() {
    // Zero-filled and one byte longer than the call is told, so even a cut-off name ends in a
    // zero.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace zv_core::platform
