#pragma once

#include <optional>
#include <string>

namespace zenvel {

// Shows a folder in the system's file manager; no value when that worked,
// otherwise the system's reason as UTF-8 text.
std::optional<std::string> open_in_file_manager(const std::string& path);

}  // namespace zenvel
