#pragma once
// Set-ups of the file system that each system makes its own way, or cannot
// make at all; a test skips what this system cannot set up.

#include <filesystem>
#include <vector>

namespace zv_test {

namespace fs = std::filesystem;

// A symbolic link at `link` to `target` (relative targets count from the
// link's folder); false when this system or user cannot make links.
bool make_file_link(const fs::path& target, const fs::path& link);
bool make_dir_link(const fs::path& target, const fs::path& link);

// Whether the file system under `folder` keeps every name clean_name may
// give whole. Linux ones and NTFS do; wine keeps Windows names in a Linux
// file system and cuts those over its 255 bytes short.
bool keeps_long_names(const fs::path& folder);

// Keeps everyone else in this process from opening a file or reading a
// folder while it lives: POSIX takes the permissions away (and, run as root,
// acts as an unprivileged user meanwhile), Windows holds the entry open
// without sharing it.
class LockedOut {
public:
    explicit LockedOut(const fs::path& path);
    ~LockedOut();
    LockedOut(const LockedOut&) = delete;
    LockedOut& operator=(const LockedOut&) = delete;

    // False when this user gets in anyway.
    bool holds() const { return holds_; }

private:
    fs::path path_;
    void* handle_ = nullptr;
    bool holds_ = false;
    // POSIX as root: the process acts as an unprivileged user meanwhile,
    // and these folders were opened to it on the way to path_.
    bool stood_in_ = false;
    std::vector<fs::path> opened_up_;
};

}  // namespace zv_test
