#include <windows.h>

#include "file_setup.hpp"

namespace zv_test {

namespace {

// Wine's CreateSymbolicLinkW reports success without making anything, so
// the link counts only once the system shows it.
bool make_link(const fs::path& target, const fs::path& link, DWORD flags) {
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool make_file_link(const fs::path& target, const fs::path& link) {
    return make_link(target, link, 0);
}

bool make_dir_link(const fs::path& target, const fs::path& link) {
    return make_link(target, link, SYMBOLIC_LINK_FLAG_DIRECTORY);
}

bool keeps_long_names(const fs::path& folder) {
    // 200 characters of three UTF-8 bytes each: well within NTFS's limit.
    const fs::path probe = folder / std::wstring(200, L'\u7167');
    const HANDLE h =
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    bool whole = false;
    for (const auto& entry : fs::directory_iterator(folder)) whole = whole || entry.path() == probe;
    std::error_code ignored;
    fs::remove(probe, ignored);  // the same file, however the system cut its name
    return whole;
}

LockedOut::LockedOut(const fs::path& path) : path_(path) {
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    handle_ = h;
    holds_ = true;
}

LockedOut::~LockedOut() {
    if (handle_) ::CloseHandle(handle_);
}

}  // namespace zv_test
