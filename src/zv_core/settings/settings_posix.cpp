// POSIX leaves of the settings file: the XDG config folder, and a folder
// (0700) and file (0600) only the user can read, as the file holds the pass
// code.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "zv_core/text/env.hpp"
#include "zv_core/settings/settings_leaf.hpp"

namespace zv_core::platform {

namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

fs::path home_dir() {
    if (const auto home = env_text("HOME")) return fs::path(*home);
    // A session without HOME (a service, a bare su) still has a passwd entry.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return fs::path(found->pw_dir);
    return {};
}

}  // namespace

fs::path app_data_dir() {
    // The base directory rules say a relative XDG_CONFIG_HOME is invalid and
    // must be ignored.
    if (const auto config = env_text("XDG_CONFIG_HOME"); config && fs::path(*config).is_absolute())
        return fs::path(*config);
    return home_dir() / ".config";
}

std::error_code create_private_dirs(const fs::path& folder) {
    std::error_code ignored;
    if (folder.empty() || fs::is_directory(folder, ignored)) return {};
    const fs::path parent = folder.parent_path();
    if (parent != folder)
        if (auto ec = create_private_dirs(parent)) return ec;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return last_error();
    return {};
}

std::error_code close_to_others(const fs::path& folder) {
    std::error_code ec;
    fs::permissions(folder, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove, ec);
    return ec;
}

std::error_code write_private_file(const fs::path& path, std::string_view bytes) {
    // A fresh, exclusive file: an old one (or a link planted at the name)
    // could carry wider permissions or point anywhere.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return last_error();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return last_error();
    std::error_code ec;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ec = last_error();
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // On the disk before the rename, so a crash never leaves an empty file
    // under the real name.
    if (!ec && ::fsync(fd) != 0) ec = last_error();
    if (::close(fd) != 0 && !ec) ec = last_error();
    return ec;
}

std::error_code replace_file(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    // Makes the rename itself durable; some file systems cannot sync a
    // folder, which does not undo the rename, so that is not an error.
    const int dir = ::open(to.parent_path().empty() ? "." : to.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace zv_core::platform
