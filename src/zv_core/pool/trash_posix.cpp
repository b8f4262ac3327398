// The freedesktop.org trash: the file moves into a Trash folder's files/
// with a .trashinfo beside it in info/, so the desktop's trash can show it
// and put it back. The home trash serves files on the home file system;
// files elsewhere go to that file system's own trash under its top
// directory, as a rename cannot cross file systems. Each trash folder is
// opened once, without following a link, and written to through what was
// opened: a name swapped for a link after the checks leads nowhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/trash_posix.hpp"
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

// A folder held open: every step after the checks acts on the folder that
// was checked, whatever its name leads to by then.
class Folder {
public:
    Folder() = default;
    explicit Folder(int fd) : fd_(fd) {}
    Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    ~Folder() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// `name` under the folder `at`; a link at that name is refused.
Folder open_folder(int at, const std::string& name) {
    return Folder(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// `name` under `at`, created for the user alone when missing.
Folder make_folder(int at, const std::string& name) {
    if (::mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST) return Folder();
    return open_folder(at, name);
}

// A trash folder on a disk other users share: it must be the user's and
// closed to everyone else, or they could read what was deleted and plant
// entries in it. A folder someone else made at the name is not taken over.
Folder private_folder(int at, const std::string& name) {
    Folder folder = make_folder(at, name);
    struct stat st {};
    if (!folder || ::fstat(folder.fd(), &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & 0777) != 0700)
        return Folder();
    return folder;
}

// $top/.Trash holds every user's trash, so it is trusted only as a real
// folder with the sticky bit, which keeps users from renaming or removing
// each other's folders in it.
Folder shared_trash(int top) {
    Folder shared = open_folder(top, ".Trash");
    struct stat st {};
    if (!shared || ::fstat(shared.fd(), &st) != 0 || !(st.st_mode & S_ISVTX)) return Folder();
    return shared;
}

Folder volume_trash(const fs::path& top) {
    const Folder root(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root) return Folder();
    const std::string uid = std::to_string(::getuid());
    if (const Folder shared = shared_trash(root.fd()))
        if (Folder mine = private_folder(shared.fd(), uid)) return mine;
    return private_folder(root.fd(), ".Trash-" + uid);
}

Folder home_trash_folder() {
    const fs::path trash = home_trash();
    // The folders above it are the user's data folders, which other
    // programs share: made like any other, only the trash is kept private.
    std::error_code ec;
    fs::create_directories(trash.parent_path(), ec);
    return make_folder(AT_FDCWD, trash.string());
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
bool move_into(const Folder& trash, const fs::path& file) {
    if (!trash) return false;
    const Folder files = make_folder(trash.fd(), "files");
    const Folder info = make_folder(trash.fd(), "info");
    if (!files || !info) return false;
    const std::string info_text =
        "[Trash Info]\nPath=" + percent_encode(file.string(), "/-_.~") + "\nDeletionDate=" + deletion_date() + "\n";
    const std::string stem = file.filename().string();
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? stem : stem + "." + std::to_string(n);
        const std::string info_name = name + ".trashinfo";
        const int fd = ::openat(info.fd(), info_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool written = write_all(fd, info_text);
        const bool closed = ::close(fd) == 0;
        if (written && closed &&
            ::renameat2(AT_FDCWD, file.c_str(), files.fd(), name.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        const int err = errno;
        ::unlinkat(info.fd(), info_name.c_str(), 0);
        if (written && closed && err == EEXIST) continue;  // a stray entry in files/: next name
        return false;
    }
    return false;
}

}  // namespace

bool move_to_volume_trash(const fs::path& top, const fs::path& file) {
    return move_into(volume_trash(top), file);
}

bool move_to_trash(const fs::path& path) {
    std::error_code ec;
    const fs::path file = fs::absolute(path, ec).lexically_normal();
    const auto dev = device_of(file);
    if (ec || !dev) return false;
    if (device_of_nearest(home_trash()) == dev) return move_into(home_trash_folder(), file);
    return move_to_volume_trash(top_dir(file, *dev), file);
}

}  // namespace zv_core::platform
