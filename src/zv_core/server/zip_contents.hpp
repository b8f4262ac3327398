#pragma once
// What an archive of pool folders holds, found under the rules of every
// other route: only what a phone may see (resolve_visible for each entry),
// plain files and folders only, at any depth.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "zv_core/server/zip_layout.hpp"

namespace zv_core::zip {

namespace fs = std::filesystem;

struct Contents {
    // Paths relative to the folder the archive was asked for; folders
    // appear only when nothing in them does.
    std::vector<Item> items;
    bool missing = false;        // the folder, or a name asked for, is not there for phones
    std::error_code unreadable;  // a folder on the way could not be read
    bool ok() const { return !missing && !unreadable; }
};

// The folder as the phone names it, "/" between its names and none at
// either end ("" for the pool).
std::string folder_path(std::string_view dir);

// A name inside the folder `dir` (as folder_path gives it).
std::string path_in(const std::string& dir, std::string_view name);

// Everything in the pool folder `dir`.
Contents folder_contents(const fs::path& pool, const std::string& dir);

// The entries `names` of the pool folder `dir`, folders with everything in
// them; missing when there are none.
Contents chosen_contents(const fs::path& pool, const std::string& dir, const std::vector<std::string>& names);

}  // namespace zv_core::zip
