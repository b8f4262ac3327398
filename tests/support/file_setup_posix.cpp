#include <unistd.h>

#include <cstdlib>

#include "file_setup.hpp"

namespace zv_test {

bool make_file_link(const fs::path& target, const fs::path& link) {
    fs::create_symlink(target, link);
    return true;
}

bool make_dir_link(const fs::path& target, const fs::path& link) {
    fs::create_directory_symlink(target, link);
    return true;
}

bool keeps_long_names(const fs::path&) {
    return true;  // clean_name gives at most 240 bytes here
}

namespace {

// Root reads and opens everything: while a LockedOut lives, root's process
// acts as this user instead (all its threads: the C library changes them
// together), and may change back since root stays the saved user.
constexpr uid_t kNobody = 65534;

}  // namespace

LockedOut::LockedOut(const fs::path& path) : path_(path) {
    fs::permissions(path_, fs::perms::none);
    if (::geteuid() != 0) {
        holds_ = true;
        return;
    }
    // The stand-in user must still reach the entry to be refused by it.
    for (fs::path up = path_.parent_path(); !up.empty(); up = up.parent_path()) {
        if ((fs::status(up).permissions() & fs::perms::others_exec) == fs::perms::none) {
            fs::permissions(up, fs::perms::others_exec, fs::perm_options::add);
            opened_up_.push_back(up);
        }
        if (up == up.root_path()) break;
    }
    stood_in_ = ::seteuid(kNobody) == 0;
    holds_ = stood_in_;
}

LockedOut::~LockedOut() {
    if (stood_in_ && ::seteuid(0) != 0) std::abort();  // the rest of the run needs root back
    std::error_code ignored;
    for (const fs::path& up : opened_up_) fs::permissions(up, fs::perms::others_exec, fs::perm_options::remove, ignored);
    fs::permissions(path_, fs::is_directory(path_, ignored) ? fs::perms::owner_all
                                                            : fs::perms::owner_read | fs::perms::owner_write,
                    ignored);
}

}  // namespace zv_test
