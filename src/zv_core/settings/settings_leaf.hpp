#pragma once
// The file-system steps of the settings file that differ between systems.
// The file holds the pass code, so what is created is the user's alone.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace zv_core::platform {

namespace fs = std::filesystem;

// The folder that holds per-user application data.
fs::path app_data_dir();

// Creates a folder and its missing parents, each readable by the user alone;
// an existing folder is fine.
std::error_code create_private_dirs(const fs::path& folder);

// Takes every access but the user's off an existing folder of the
// program's own.
std::error_code close_to_others(const fs::path& folder);

// Writes a new file that only the user can read, replacing whatever was at
// that name (without following a link there), and flushes it to the disk.
std::error_code write_private_file(const fs::path& path, std::string_view bytes);

// Moves `from` over `to` in one step, replacing `to` when it exists.
std::error_code replace_file(const fs::path& from, const fs::path& to);

}  // namespace zv_core::platform
