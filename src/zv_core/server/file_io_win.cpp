// Windows leaves of the transfers: block reads sent with send(), and plain
// WriteFile for uploads.
#include <winsock2.h>
#include <windows.h>

#include <vector>

#include "zv_core/server/file_io.hpp"
#include "zv_core/text/win_text.hpp"

namespace zv_core::platform {

namespace {

HANDLE as_handle(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

std::intptr_t no_handle() {
    return reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

std::error_code last_error() {
    return {static_cast<int>(::GetLastError()), std::system_category()};
}

// Opens a part file itself, never what a link or junction in its place
// leads to, and keeps it only when it is a plain file with no other name.
HANDLE open_own_part(const std::filesystem::path& path, DWORD access) {
    const HANDLE h = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD odd = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
    if (!::GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & odd) != 0 || info.nNumberOfLinks != 1 ||
        ::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

}  // namespace

SourceFile::SourceFile(const std::filesystem::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(
          ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr))) {}

SourceFile::~SourceFile() {
    if (is_open()) ::CloseHandle(as_handle(handle_));
}

bool SourceFile::is_open() const {
    return handle_ != no_handle();
}

std::optional<FileStamp> SourceFile::stamp() const {
    // FILETIME counts 100 ns steps from 1601; this many lie before 1970.
    constexpr std::int64_t kEpochSteps = 116444736000000000;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(as_handle(handle_), &info)) return std::nullopt;
    const auto join = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
    const FILETIME& written = info.ftLastWriteTime;
    const auto steps = static_cast<std::int64_t>(join(written.dwHighDateTime, written.dwLowDateTime));
    return FileStamp{join(info.nFileSizeHigh, info.nFileSizeLow), (steps - kEpochSteps) * 100,
                     join(info.nFileIndexHigh, info.nFileIndexLow)};
}

std::error_code SourceFile::send(SocketHandle socket, std::string_view head, std::uint64_t first,
                                 std::uint64_t count, std::size_t chunk, std::atomic<std::uint64_t>& sent) {
    if (auto ec = send_all(socket, head)) return ec;
    std::vector<char> buffer(static_cast<std::size_t>(count < chunk ? count : chunk));
    std::uint64_t offset = first;
    while (count > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD want = static_cast<DWORD>(count < buffer.size() ? count : buffer.size());
        DWORD got = 0;
        if (!::ReadFile(as_handle(handle_), buffer.data(), want, &got, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return last_error();
        }
        if (got == 0) break;  // the file ended sooner than announced
        if (auto ec = send_all(socket, std::string_view(buffer.data(), got))) return ec;
        offset += got;
        count -= got;
        sent.fetch_add(got, std::memory_order_relaxed);
    }
    return {};
}

std::error_code SourceFile::read(std::uint64_t offset, char* out, std::size_t n, std::size_t& got) {
    got = 0;
    while (got < n) {
        const std::uint64_t at = offset + got;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD want = n - got > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n - got);
        DWORD done = 0;
        if (!::ReadFile(as_handle(handle_), out + got, want, &done, &where)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return last_error();
        }
        if (done == 0) break;
        got += done;
    }
    return {};
}

PartFile::~PartFile() {
    if (handle_ != -1) ::CloseHandle(as_handle(handle_));
}

std::error_code PartFile::create(const std::filesystem::path& path) {
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return {};
}

std::error_code PartFile::open_at(const std::filesystem::path& path, std::uint64_t offset) {
    const HANDLE h = open_own_part(path, GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    handle_ = reinterpret_cast<std::intptr_t>(h);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) return last_error();
    return {};
}

std::error_code PartFile::write(const char* data, std::size_t n) {
    while (n > 0) {
        const DWORD step = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
        DWORD done = 0;
        if (!::WriteFile(as_handle(handle_), data, step, &done, nullptr)) return last_error();
        data += done;
        n -= done;
    }
    return {};
}

std::error_code PartFile::close() {
    const HANDLE h = as_handle(handle_);
    handle_ = -1;
    return ::CloseHandle(h) ? std::error_code{} : last_error();
}

std::optional<std::uint64_t> own_part_size(const std::filesystem::path& path) {
    const HANDLE h = open_own_part(path, GENERIC_READ);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size{};
    const bool ok = ::GetFileSizeEx(h, &size);
    ::CloseHandle(h);
    if (!ok) return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<std::string> volume_of(const std::filesystem::path& folder) {
    wchar_t root[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(folder.c_str(), root, MAX_PATH + 1)) return std::nullopt;
    // The same volume reached as "C:\\" and "c:\\" is one.
    ::CharLowerW(root);
    return narrow(root);
}

}  // namespace zv_core::platform
