#include <unistd.h>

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

LockedOut::LockedOut(const fs::path& path) : path_(path) {
    fs::permissions(path_, fs::perms::none);
    holds_ = ::geteuid() != 0;  // root reads and opens everything
}

LockedOut::~LockedOut() {
    std::error_code ignored;
    fs::permissions(path_, fs::is_directory(path_, ignored) ? fs::perms::owner_all
                                                            : fs::perms::owner_read | fs::perms::owner_write,
                    ignored);
}

}  // namespace zv_test
