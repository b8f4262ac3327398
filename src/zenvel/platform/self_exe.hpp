#pragma once

#include <filesystem>
#include <optional>

namespace zenvel {

// The running program's own executable file, which the firewall rules name;
// no value when the system cannot tell.
std::optional<std::filesystem::path> self_exe();

}  // namespace zenvel
