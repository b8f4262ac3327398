#include "zv_core/server/zip_contents.hpp"

#include <algorithm>
#include <optional>

#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core::zip {

namespace {

using platform::FileInfo;

// Headers count a name's bytes in 16 bits; a folder's name needs room for
// its "/".
constexpr std::size_t kNameLimit = 0xFFFF - 1;

Item item_of(std::string name, const FileInfo& info) {
    const std::uint64_t size = info.kind == FileInfo::Kind::regular ? info.size : 0;
    return {std::move(name), size, info.mtime, dos_stamp(platform::local_time(info.mtime))};
}

// Gathers the entries below one folder of the pool. Folders are walked
// with a stack of their own rather than by recursion: a chain of nested
// folders may be far deeper than a thread's stack.
class Walk {
public:
    Walk(const fs::path& pool, const std::string& dir) : pool_(pool), dir_(dir) {}

    std::optional<fs::path> visible(std::string_view name) const { return resolve_visible(pool_, path_in(dir_, name)); }

    // Adds the entry `name` (relative to the walk's folder; "" for the
    // folder itself, whose own entry is left out) found at `full`.
    // `parent`: where it was found, for a walk of chosen entries.
    void add(const std::string& name, const fs::path& full, const FileInfo& info, const fs::path& parent = {}) {
        enter(name, full, info, parent);
        while (!open_.empty() && !contents_.unreadable) {
            Open& folder = open_.back();
            if (folder.next == folder.children.size()) {
                if (contents_.items.size() == folder.first_item && !folder.name.empty())
                    contents_.items.push_back(item_of(folder.name, folder.info));
                open_.pop_back();
                continue;
            }
            // A copy: entering a folder moves the open ones.
            const Child child = folder.children[folder.next++];
            std::string child_name = folder.name + child.name;
            if (child_name.size() > kNameLimit) continue;
            // Checked one by one like a path the phone sends: a link that
            // leads out of the pool, or to something hidden, is left out.
            if (const auto child_full = visible(child_name))
                enter(std::move(child_name), *child_full, child.info, folder.full);
        }
    }

    Contents take() { return std::move(contents_); }
    void missing() { contents_.missing = true; }

private:
    struct Child {
        std::string name;
        FileInfo info;
    };
    struct Open {
        fs::path full;
        std::string name;  // "" or ending in "/"
        FileInfo info;
        std::size_t first_item;  // the items before it was entered
        std::vector<Child> children;
        std::size_t next = 0;
    };

    void enter(std::string name, const fs::path& full, const FileInfo& info, const fs::path& parent) {
        if (info.kind == FileInfo::Kind::regular) {
            contents_.items.push_back(item_of(std::move(name), info));
            return;
        }
        if (info.kind != FileInfo::Kind::directory) return;
        // A link to a folder that holds the link, or back to a folder being
        // walked, would repeat what is already there without end.
        if (!parent.empty() && inside(full, parent)) return;
        if (std::any_of(open_.begin(), open_.end(), [&](const Open& o) { return o.full == full; })) return;
        Open folder{full, name.empty() ? name : name + "/", info, contents_.items.size(), {}, 0};
        contents_.unreadable = platform::read_folder(full, [&](const platform::FolderEntry& entry) {
            auto child = servable_name(entry.name);
            if (child && entry.info.kind != FileInfo::Kind::other)
                folder.children.push_back({std::move(*child), entry.info});
        });
        // The same folder gives the same archive, whatever order the file
        // system lists it in.
        std::sort(folder.children.begin(), folder.children.end(),
                  [](const Child& a, const Child& b) { return a.name < b.name; });
        open_.push_back(std::move(folder));
    }

    const fs::path& pool_;
    const std::string& dir_;
    std::vector<Open> open_;
    Contents contents_;
};

}  // namespace

std::string folder_path(std::string_view dir) {
    std::string out;
    std::size_t start = 0;
    while (start <= dir.size()) {
        const std::size_t end = std::min(dir.find_first_of("/\\", start), dir.size());
        if (end > start) {
            if (!out.empty()) out += '/';
            out += dir.substr(start, end - start);
        }
        start = end + 1;
    }
    return out;
}

std::string path_in(const std::string& dir, std::string_view name) {
    return dir.empty() ? std::string(name) : dir + "/" + std::string(name);
}

Contents folder_contents(const fs::path& pool, const std::string& dir) {
    Walk walk(pool, dir);
    const auto full = walk.visible("");
    const auto info = full ? platform::stat_follow(*full) : std::nullopt;
    if (!info || info->kind != FileInfo::Kind::directory)
        walk.missing();
    else
        walk.add("", *full, *info);
    return walk.take();
}

Contents chosen_contents(const fs::path& pool, const std::string& dir, const std::vector<std::string>& names) {
    Walk walk(pool, dir);
    const auto folder = walk.visible("");
    const auto folder_info = folder ? platform::stat_follow(*folder) : std::nullopt;
    if (!folder_info || folder_info->kind != FileInfo::Kind::directory || names.empty()) {
        walk.missing();
        return walk.take();
    }
    for (const std::string& name : names) {
        // Each name is one entry of the folder, never a path through it.
        const bool one_name = !name.empty() && name.find_first_of("/\\") == std::string::npos;
        const auto full = one_name ? walk.visible(name) : std::nullopt;
        const auto info = full ? platform::stat_follow(*full) : std::nullopt;
        if (!info || info->kind == FileInfo::Kind::other || name.size() > kNameLimit) {
            walk.missing();
            return walk.take();
        }
        walk.add(name, *full, *info, *folder);
    }
    return walk.take();
}

}  // namespace zv_core::zip
