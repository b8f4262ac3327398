// Windows leaves of the share pool.
#include <windows.h>
#include <bcrypt.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>

#include "zv_core/platform.hpp"
#include "zv_core/pool.hpp"

namespace zv_core {

namespace platform {

namespace {

// Ticks 15,000,000 past the Unix epoch give 1 second; the same distance before it gives -1, not
// -2.
std::int64_t unix_seconds(const FILETIME& ft) {
    // FILETIME counts 100 ns steps since 1601-01-01.
    const std::int64_t ticks =
        (static_cast<std::int64_t>(ft.dwHighDateTime) << 32) | static_cast<std::int64_t>(ft.dwLowDateTime);
    constexpr std::int64_t kEpochDifference = 116444736000000000LL;
    return (ticks - kEpochDifference) / 10000000LL;  // integer division drops the fraction toward zero
}

// Attributes of the entry a path finally names, links and junctions followed.
std::optional<BY_HANDLE_FILE_INFORMATION> info_following_links(const fs::path& path) {
    // Backup semantics are what allow a folder to be opened this way. Reading attributes only,
    // with all sharing allowed, also works on files other programs have open. A link to nothing
    // fails here and gives no value.
    HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    if (!ok) return std::nullopt;
    return info;
}

}  // namespace

std::optional<FileInfo> stat_follow(const fs::path& path) {
    const auto info = info_following_links(path);
    if (!info) return std::nullopt;
    FileInfo out;
    // The folder test comes first; a device matches neither branch and keeps the kind `other`.
    if (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        out.kind = FileInfo::Kind::directory;
    else if (!(info->dwFileAttributes & FILE_ATTRIBUTE_DEVICE))
        out.kind = FileInfo::Kind::regular;
    out.size = (static_cast<std::uint64_t>(info->nFileSizeHigh) << 32) | info->nFileSizeLow;
    out.mtime = unix_seconds(info->ftLastWriteTime);
    return out;
}

// Either attribute is enough, and for a link the target's attributes are the ones read. An
// unreadable entry counts as not hidden.
bool has_hidden_attr(const fs::path& path) {
    const auto info = info_following_links(path);
    return info && (info->dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

bool paths_ignore_case() {
    return true;
}

std::size_t name_byte_limit() {
    return static_cast<std::size_t>(-1);  // NTFS counts characters; the 200 limit is enough
}

std::error_code rename_noreplace(const fs::path& from, const fs::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    if (::MoveFileExW(from.c_str(), to.c_str(), 0)) return {};
    // Read at once, before another system call can overwrite it. Both codes for a taken name
    // become errc::file_exists, so callers test one value on every system.
    const DWORD err = ::GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
        return std::make_error_code(std::errc::file_exists);
    return {static_cast<int>(err), std::system_category()};
}

bool move_to_trash(const fs::path& path) {
    std::wstring from = path.wstring();
    from.push_back(L'\0');  // the list of paths ends with two NULs
    SHFILEOPSTRUCTW op{};
    op.hwnd = nullptr;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.pTo = nullptr;
    // FOF_ALLOWUNDO is what sends the file to the recycle bin instead of deleting it, and Windows
    // honours it only for a full path.
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;  // 0x0454
    // The call can return 0 although the operation was aborted, so both results are needed.
    return ::SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
}

void random_bytes(unsigned char* out, std::size_t n) {
    // The null algorithm handle is valid only together with the system-preferred flag.
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, out, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        std::abort();  // never hand out a guessable pass code
}

}  // namespace platform

fs::path downloads_dir() {
    PWSTR known = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &known))) {
        // The path copies the text, so the buffer can be freed before returning. It has to be
        // freed after a failed call too, where a null pointer does no harm.
        fs::path out(known);
        ::CoTaskMemFree(known);
        return out;
    }
    ::CoTaskMemFree(known);
    const wchar_t* home = _wgetenv(L"USERPROFILE");
    // Without USERPROFILE the result is the relative path "Downloads".
    return fs::path(home ? home : L"") / L"Downloads";
}

}  // namespace zv_core
