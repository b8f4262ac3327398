#pragma once
// The share pool's rules: every name and path a phone sends is turned into a
// real path that cannot leave the pool, and every proposed file name into a
// safe one that never overwrites anything.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zv_core/text/text.hpp"

namespace zv_core {

namespace fs = std::filesystem;

// Suffix of files still being received; compared case-insensitively.
inline constexpr std::string_view PART = ".zvpart";

struct DirEntry {
    std::string name;
};

struct FileEntry {
    std::string name;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // Unix seconds, fraction dropped
};

struct Listing {
    std::string path;  // relative to the resolved pool, "/"-joined; "" for the pool
    std::vector<DirEntry> dirs;
    std::vector<FileEntry> files;
};

// Raised by list_dir when rel does not name a folder inside the pool.
struct NotFound : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string fmt_size(std::optional<double> n);

// Base and extension of a file name: the extension starts at the last "."
// that has some character other than "." before it.
std::pair<std::string, std::string> split_ext(std::string_view name);

std::string clean_name(std::string_view name);
fs::path unique_path(const fs::path& folder, std::string_view name);
bool inside(const fs::path& root, const fs::path& path);
std::optional<fs::path> resolve(const fs::path& root, std::string_view rel);
bool hidden(const fs::path& full, std::string_view name);

// The entry's name as a phone names it back to us: valid text that resolve
// takes as one component. No value for others, which listings leave out
// rather than show and then not find.
std::optional<std::string> servable_name(NativeText name);

// resolve, then the one hidden rule of every route: a path with a hidden
// component below the pool, as the phone named it or as the file system
// resolved it, does not exist for phones.
std::optional<fs::path> resolve_visible(const fs::path& root, std::string_view rel);

// Throws NotFound, or std::system_error when the folder cannot be read.
Listing list_dir(const fs::path& root, std::string_view rel);

// (count, total bytes) of the visible regular files directly in root.
std::pair<std::uint64_t, std::uint64_t> pool_summary(const fs::path& root);

bool to_recycle_bin(const fs::path& path);
fs::path downloads_dir();
fs::path default_pool();

}  // namespace zv_core
