// POSIX (Linux) leaves of the share pool.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/pool/user_dirs.hpp"
#include "zv_core/text/env.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core {

namespace platform {

std::optional<fs::path> final_path(const fs::path& path) {
    fs::path current = path;
    // weakly_canonical stops following links at the first entry that does
    // not exist, so a dangling link would pass as a plain name inside the
    // pool although it leads wherever its target is: follow it as well.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::path out = fs::weakly_canonical(current, ec);
        if (ec) return std::nullopt;
        fs::path prefix;
        auto it = out.begin();
        for (; it != out.end(); ++it) {
            prefix /= *it;
            if (!fs::exists(fs::status(prefix, ec))) break;
        }
        if (it == out.end() || !fs::is_symlink(fs::symlink_status(prefix, ec))) return out;
        const fs::path target = fs::read_symlink(prefix, ec);
        if (ec) return std::nullopt;
        fs::path next = prefix.parent_path() / target;  // an absolute target replaces the parent
        for (++it; it != out.end(); ++it) next /= *it;
        current = next;
    }
    return std::nullopt;  // a chain of links that never ends
}

namespace {

FileInfo info_of(const struct stat& st) {
    FileInfo info;
    if (S_ISDIR(st.st_mode))
        info.kind = FileInfo::Kind::directory;
    else if (S_ISREG(st.st_mode))
        info.kind = FileInfo::Kind::regular;
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.mtime = st.st_mtim.tv_sec;
    if (info.mtime < 0 && st.st_mtim.tv_nsec > 0) ++info.mtime;  // toward zero, like the fraction dropped
    return info;
}

// Whether a folder entry is a link, from the type the folder itself
// records; only file systems that leave it out cost a status query. An
// entry that cannot be told counts as a link, which only costs a closer
// look.
bool is_link(int folder_fd, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_LNK;
    struct stat st {};
    return ::fstatat(folder_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode);
}

}  // namespace

std::optional<FileInfo> stat_follow(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return info_of(st);
}

std::error_code read_folder(const fs::path& folder, const std::function<void(const FolderEntry&)>& visit) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        const std::error_code ec{errno, std::generic_category()};
        if (fd >= 0) ::close(fd);
        return ec;
    }
    std::error_code ec;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) ec = {errno, std::generic_category()};
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Relative to the folder's descriptor: the folder's own path is
        // not walked again for every entry.
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, 0) == 0) visit({name, info_of(st), false, is_link(fd, *entry)});
    }
    ::closedir(dir);
    return ec;
}

bool entry_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool has_hidden_attr(const fs::path&) {
    return false;  // no such attribute here; the dot rule hides dot files
}

bool paths_ignore_case() {
    return false;
}

std::size_t name_length(std::u32string_view name) {
    return utf8_encode(name).size();
}

std::tm local_time(std::int64_t unix_seconds) {
    const auto t = static_cast<std::time_t>(unix_seconds);
    std::tm out{};
    ::localtime_r(&t, &out);
    return out;
}

std::error_code rename_noreplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    const int err = errno;
    if (err != EINVAL && err != ENOSYS) return {err, std::generic_category()};
    // File systems without the flag: a hard link fails when the name is
    // taken, which gives the same never-replace guarantee.
    if (::link(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
    ::unlink(from.c_str());
    return {};
}

}  // namespace platform

fs::path downloads_dir() {
    const auto home = platform::env_text("HOME");
    const fs::path home_dir = home ? utf8_path(*home) : fs::path();
    const auto config = platform::env_text("XDG_CONFIG_HOME");
    const fs::path config_dir = config ? utf8_path(*config) : home_dir / ".config";
    std::ifstream file(config_dir / "user-dirs.dirs", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return user_dirs_download(text, home_dir).value_or(home_dir / "Downloads");
}

}  // namespace zv_core
