#pragma once
// The operating-system leaves under the share pool and the server. Each
// function has a Windows implementation (*_win.cpp) and a POSIX one
// (*_posix.cpp), chosen in CMake, so the logic above them is one code path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zv_core::platform {

namespace fs = std::filesystem;

struct FileInfo {
    enum class Kind { other, directory, regular };
    Kind kind = Kind::other;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // Unix seconds, truncated toward zero
};

// The absolute path with every link (and junction) followed and "." and
// ".." applied; a part that does not exist yet is appended as written. No
// value when it cannot be worked out: a chain of links that never ends, or
// a link to nothing whose target this system cannot tell.
std::optional<fs::path> final_path(const fs::path& path);

// Whether anything has this name, a link to nothing included.
bool entry_exists(const fs::path& path);

// One status query with links followed; no value when it cannot be read.
std::optional<FileInfo> stat_follow(const fs::path& path);

struct FolderEntry {
    // The name as the system stores it; valid only during the visit, so
    // that no entry costs a copy or a parse before it is even looked at.
    std::basic_string_view<fs::path::value_type> name;
    FileInfo info;  // links followed
    bool hidden_attr = false;
    // A link or junction: where it leads was not looked at beyond its
    // status, so whoever shows it checks that on its own.
    bool link = false;
};

// Hands every entry of a folder with its status to `visit`, in one pass
// that never looks a path up from the root again: listings of thousands of
// files are the share's most frequent large answer. Entries whose status
// cannot be read are left out.
std::error_code read_folder(const fs::path& folder, const std::function<void(const FolderEntry&)>& visit);

// Whether the file system marks the entry hidden or system (Windows
// attributes); false when they cannot be read or do not exist.
bool has_hidden_attr(const fs::path& path);

// Whether two paths that differ only in letter case name the same entry.
bool paths_ignore_case();

// Renames without ever replacing an existing entry: fails with
// errc::file_exists when `to` is taken, even by another program.
std::error_code rename_noreplace(const fs::path& from, const fs::path& to);

// Moves one file to the user's recycle bin (trash) without any dialog.
bool move_to_trash(const fs::path& path);

// A file name's length as this system's file systems count it against
// their limit of 255: UTF-8 bytes on Linux, UTF-16 units on NTFS.
std::size_t name_length(std::u32string_view name);

// A moment given in Unix seconds as the user's local calendar time.
std::tm local_time(std::int64_t unix_seconds);


}  // namespace zv_core::platform
