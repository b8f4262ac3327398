// The freedesktop.org trash: the file moves into a Trash folder's files/
// with a .trashinfo beside it in info/, so the desktop's trash can show it
// and put it back. The home trash serves files on the home file system;
// files elsewhere go to that file system's own $topdir/.Trash-$uid, as a
// rename cannot cross file systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "zv_core/pool/platform.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core::platform {

namespace {

std::optional<dev_t> device_of(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
    return st.st_dev;
}

fs::path home_trash() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return fs::path(data) / "Trash";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "") / ".local" / "share" / "Trash";
}

// The device a folder that may not exist yet would live on.
std::optional<dev_t> device_of_nearest(fs::path p) {
    while (true) {
        if (const auto dev = device_of(p)) return dev;
        if (!p.has_parent_path() || p.parent_path() == p) return std::nullopt;
        p = p.parent_path();
    }
}

// The mount point of the file system holding `p`.
fs::path top_dir(const fs::path& p, dev_t dev) {
    fs::path top = p.parent_path();
    while (top.has_parent_path() && top.parent_path() != top && device_of(top.parent_path()) == dev)
        top = top.parent_path();
    return top;
}

bool make_private_dirs(const fs::path& trash) {
    for (const fs::path& d : {trash, trash / "files", trash / "info"}) {
        if (::mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) {
            std::error_code ec;
            fs::create_directories(d, ec);
            if (ec) return false;
        }
        if (!fs::is_directory(fs::symlink_status(d))) return false;
    }
    return true;
}

std::string deletion_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    return buf;
}

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Claims a free name in the trash by creating its info file exclusively,
// then moves the file in; undoes the claim when the move fails.
bool move_into(const fs::path& trash, const fs::path& file) {
    if (!make_private_dirs(trash)) return false;
    const std::string info_text =
        "[Trash Info]\nPath=" + percent_encode(file.string(), "/-_.~") + "\nDeletionDate=" + deletion_date() + "\n";
    const std::string stem = file.filename().string();
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? stem : stem + "." + std::to_string(n);
        const fs::path info = trash / "info" / (name + ".trashinfo");
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool written = write_all(fd, info_text);
        const bool closed = ::close(fd) == 0;
        const fs::path target = trash / "files" / name;
        if (written && closed && ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        const int err = errno;
        ::unlink(info.c_str());
        if (written && closed && err == EEXIST) continue;  // a stray entry in files/: next name
        return false;
    }
    return false;
}

}  // namespace

bool move_to_trash(const fs::path& path) {
    std::error_code ec;
    const fs::path file = fs::absolute(path, ec).lexically_normal();
    const auto dev = device_of(file);
    if (ec || !dev) return false;
    const fs::path home = home_trash();
    if (device_of_nearest(home) == dev) return move_into(home, file);
    return move_into(top_dir(file, *dev) / (".Trash-" + std::to_string(::getuid())), file);
}

}  // namespace zv_core::platform
