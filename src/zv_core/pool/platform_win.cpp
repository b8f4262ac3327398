// Windows leaves of the share pool.
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>

#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"

namespace zv_core {

namespace platform {

namespace {

std::int64_t unix_seconds(const FILETIME& ft) {
    // FILETIME counts 100 ns steps since 1601-01-01.
    const std::int64_t ticks =
        (static_cast<std::int64_t>(ft.dwHighDateTime) << 32) | static_cast<std::int64_t>(ft.dwLowDateTime);
    constexpr std::int64_t kEpochDifference = 116444736000000000LL;
    return (ticks - kEpochDifference) / 10000000LL;  // integer division drops the fraction toward zero
}

// Attributes of the entry a path finally names, links and junctions followed.
std::optional<BY_HANDLE_FILE_INFORMATION> info_following_links(const fs::path& path) {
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

// An open handle's path as the file system names it, every link and
// junction on the way followed, in the case it stores.
std::optional<fs::path> name_of_open(HANDLE h) {
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    std::wstring name(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), kFlags);
    if (n >= name.size()) {
        name.resize(n);
        n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), kFlags);
    }
    if (n == 0 || n >= name.size()) return std::nullopt;
    name.resize(n);
    // "\\?\C:\x" is "C:\x"; "\\?\UNC\server\share" is "\\server\share".
    if (name.starts_with(LR"(\\?\UNC\)")) return fs::path(LR"(\\)" + name.substr(8));
    if (name.starts_with(LR"(\\?\)")) return fs::path(name.substr(4));
    return fs::path(name);
}

}  // namespace

std::optional<fs::path> final_path(const fs::path& path) {
    std::error_code ec;
    // Windows itself applies "." and ".." to the text before any link.
    fs::path existing = fs::absolute(path, ec).lexically_normal();
    if (ec) return std::nullopt;
    fs::path rest;
    for (;;) {
        // No access asked, only the name: works on files others hold open
        // without sharing.
        const HANDLE h = ::CreateFileW(existing.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            const auto named = name_of_open(h);
            ::CloseHandle(h);
            if (!named) return std::nullopt;
            return rest.empty() ? *named : *named / rest;
        }
        // A link or junction that cannot be opened leads to nothing yet, and
        // whatever later appears at its target may lie anywhere.
        const DWORD attributes = ::GetFileAttributesW(existing.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return std::nullopt;
        const fs::path parent = existing.parent_path();
        if (parent == existing || !existing.has_relative_path()) return std::nullopt;  // not even the drive
        const fs::path name = existing.filename();  // empty after a trailing separator
        rest = rest.empty() ? name : name / rest;
        existing = parent;
    }
}

namespace {

FileInfo info_of(DWORD attributes, DWORD size_high, DWORD size_low, const FILETIME& written) {
    FileInfo out;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        out.kind = FileInfo::Kind::directory;
    else if (!(attributes & FILE_ATTRIBUTE_DEVICE))
        out.kind = FileInfo::Kind::regular;
    out.size = (static_cast<std::uint64_t>(size_high) << 32) | size_low;
    out.mtime = unix_seconds(written);
    return out;
}

bool hidden_or_system(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

}  // namespace

std::optional<FileInfo> stat_follow(const fs::path& path) {
    const auto info = info_following_links(path);
    if (!info) return std::nullopt;
    return info_of(info->dwFileAttributes, info->nFileSizeHigh, info->nFileSizeLow, info->ftLastWriteTime);
}

std::error_code read_folder(const fs::path& folder, const std::function<void(const FolderEntry&)>& visit) {
    WIN32_FIND_DATAW found{};
    // The enumeration itself brings each entry's attributes, size and time;
    // only links and junctions need a look at what they lead to.
    HANDLE h = ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                  FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        return err == ERROR_FILE_NOT_FOUND ? std::error_code() : std::error_code(static_cast<int>(err), std::system_category());
    }
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry entry{name, {}, false, (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0};
        // The enumeration's record and a handle's information name their
        // fields alike.
        const auto take = [&entry](const auto& data) {
            entry.info = info_of(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
            entry.hidden_attr = hidden_or_system(data.dwFileAttributes);
        };
        if (entry.link) {
            const auto target = info_following_links(folder / name);
            if (!target) continue;
            take(*target);
        } else {
            take(found);
        }
        visit(entry);
    } while (::FindNextFileW(h, &found));
    const DWORD err = ::GetLastError();
    ::FindClose(h);
    return err == ERROR_NO_MORE_FILES ? std::error_code() : std::error_code(static_cast<int>(err), std::system_category());
}

bool entry_exists(const fs::path& path) {
    // The attributes of the name itself: a link to nothing has them too.
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool has_hidden_attr(const fs::path& path) {
    const auto info = info_following_links(path);
    return info && hidden_or_system(info->dwFileAttributes);
}

bool paths_ignore_case() {
    return true;
}

std::size_t name_length(std::u32string_view name) {
    // Characters beyond the first 65536 take two units each.
    std::size_t units = name.size();
    for (const char32_t c : name) units += c > 0xFFFF;
    return units;
}

std::tm local_time(std::int64_t unix_seconds) {
    const auto t = static_cast<std::time_t>(unix_seconds);
    std::tm out{};
    ::localtime_s(&out, &t);
    return out;
}

std::error_code rename_noreplace(const fs::path& from, const fs::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    if (::MoveFileExW(from.c_str(), to.c_str(), 0)) return {};
    const DWORD err = ::GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
        return std::make_error_code(std::errc::file_exists);
    return {static_cast<int>(err), std::system_category()};
}

bool move_to_trash(const fs::path& path) {
    // The shell deletes for good what it gets without a full path, undo flag or not.
    std::error_code ec;
    std::wstring from = fs::absolute(path, ec).wstring();
    if (ec) return false;
    from.push_back(L'\0');  // the list of paths ends with two NULs
    SHFILEOPSTRUCTW op{};
    op.hwnd = nullptr;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.pTo = nullptr;
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;  // 0x0454
    // The shell's file operations want COM on the calling thread, and a
    // connection thread has none of its own. A thread that already has it
    // (in whichever mode) keeps it.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const bool done = ::SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
    if (SUCCEEDED(com)) ::CoUninitialize();
    return done;
}

}  // namespace platform

fs::path downloads_dir() {
    PWSTR known = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &known))) {
        fs::path out(known);
        ::CoTaskMemFree(known);
        return out;
    }
    ::CoTaskMemFree(known);
    const wchar_t* home = _wgetenv(L"USERPROFILE");
    return fs::path(home ? home : L"") / L"Downloads";
}

}  // namespace zv_core
