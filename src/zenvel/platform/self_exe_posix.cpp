/*
 * Finds the running program's file through the /proc/self/exe link; a failed read gives no value.
 */
#include <system_error>

#include "zenvel/platform/self_exe.hpp"

namespace zenvel {

std::optional<std::filesystem::path> self_exe() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe;
}

}  // namespace zenvel
