#pragma once
// Thumbnails kept on disk between requests and between runs, so a phone
// scrolling through a folder again gets them at once. One entry per file
// and size, named by a digest of the file's path; it holds the version of
// the file it was made from, so a changed file finds no picture and its old
// entry is dropped. A file that is no picture is kept as such, and not
// tried again until it changes.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "zv_core/server/file_io.hpp"

namespace zv_core::thumbs {

namespace fs = std::filesystem;

// A picture made of a file: the JPEG, or no value when the file is not a
// picture that can be decoded here.
using Picture = std::optional<std::string>;

// Which picture: of which file (as the pool resolved it, links followed),
// of which version of it, and how large.
struct ThumbKey {
    fs::path file;
    platform::FileStamp stamp;
    int long_side = 0;

    friend bool operator==(const ThumbKey& a, const ThumbKey& b) {
        return a.file == b.file && a.long_side == b.long_side && a.stamp.size == b.stamp.size &&
               a.stamp.mtime_ns == b.stamp.mtime_ns && a.stamp.id == b.stamp.id;
    }
};

// Safe to use from several threads, and by several caches over one folder
// (each share has its own): entries appear whole or not at all.
class ThumbCache {
public:
    // Beyond this the least recently used entries go.
    static constexpr std::uint64_t DEFAULT_LIMIT = std::uint64_t{200} << 20;

    // Entries live in `folder`, made (for this user only) when the first is
    // written. With an empty path, or a folder that cannot be made, nothing
    // is kept.
    explicit ThumbCache(fs::path folder, std::uint64_t limit = DEFAULT_LIMIT);
    const fs::path& folder() const { return folder_; }

    // The picture kept for this version of the file, no value when none
    // is. An entry of another version is dropped.
    std::optional<Picture> find(const ThumbKey& key);
    // Keeps the picture in place of whatever the file's entry held.
    void keep(const ThumbKey& key, const Picture& picture);

private:
    fs::path entry_path(const ThumbKey& key) const;
    // Counts the bytes kept and, past the limit, removes the least recently
    // used entries until a quarter of the room is free again.
    void trim_locked();

    const fs::path folder_;
    const std::uint64_t limit_;
    std::mutex mutex_;
    // What the last count found plus what was written since: the folder is
    // counted again only when this passes the limit. Other caches' writes
    // show up at that count.
    std::optional<std::uint64_t> used_;
};

}  // namespace zv_core::thumbs
