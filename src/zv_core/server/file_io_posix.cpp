// POSIX leaves of the transfers: sendfile for downloads, plain write for
// uploads.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "zv_core/server/file_io.hpp"

namespace zv_core::platform {

namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

// Holds back partial frames while a file goes out, as if the whole answer
// were one write; the connection is otherwise without delay on small
// writes. Downloads measured about 15 % faster so (bench/README.md).
// Uncorking sends what is left at once.
class Corked {
public:
    explicit Corked(int socket) : socket_(socket) { set(1); }
    ~Corked() { set(0); }
    Corked(const Corked&) = delete;
    Corked& operator=(const Corked&) = delete;

private:
    void set(int on) { ::setsockopt(socket_, IPPROTO_TCP, TCP_CORK, &on, sizeof on); }
    int socket_;
};

// Opens a part file without following a link and without waiting on a
// pipe, then keeps it only when it is our own plain file.
int open_own_part(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

}  // namespace

SourceFile::SourceFile(const std::filesystem::path& path)
    : handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

SourceFile::~SourceFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool SourceFile::is_open() const {
    return handle_ >= 0;
}

std::optional<FileStamp> SourceFile::stamp() const {
    struct stat st {};
    if (::fstat(static_cast<int>(handle_), &st) != 0) return std::nullopt;
    const std::int64_t ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return FileStamp{static_cast<std::uint64_t>(st.st_size), ns, static_cast<std::uint64_t>(st.st_ino)};
}

std::error_code SourceFile::send(SocketHandle socket, std::string_view head, std::uint64_t first,
                                 std::uint64_t count, std::size_t chunk, std::atomic<std::uint64_t>& sent) {
    const int out = static_cast<int>(socket);
    const Corked corked(out);
    if (auto ec = send_all(socket, head, count > 0)) return ec;
    off_t offset = static_cast<off_t>(first);
    while (count > 0) {
        const std::size_t step = count < chunk ? static_cast<std::size_t>(count) : chunk;
        const ssize_t done = ::sendfile(out, static_cast<int>(handle_), &offset, step);
        if (done < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (done == 0) break;  // the file ended sooner than announced
        count -= static_cast<std::uint64_t>(done);
        sent.fetch_add(static_cast<std::uint64_t>(done), std::memory_order_relaxed);
    }
    return {};
}

std::error_code SourceFile::read(std::uint64_t offset, char* out, std::size_t n, std::size_t& got) {
    got = 0;
    while (got < n) {
        const ssize_t done = ::pread(static_cast<int>(handle_), out + got, n - got, static_cast<off_t>(offset + got));
        if (done < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (done == 0) break;
        got += static_cast<std::size_t>(done);
    }
    return {};
}

PartFile::~PartFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::error_code PartFile::create(const std::filesystem::path& path) {
    handle_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return handle_ < 0 ? last_error() : std::error_code{};
}

std::error_code PartFile::open_at(const std::filesystem::path& path, std::uint64_t offset) {
    handle_ = open_own_part(path, O_WRONLY);
    if (handle_ < 0) return last_error();
    const auto at = static_cast<off_t>(offset);
    if (::ftruncate(static_cast<int>(handle_), at) != 0 || ::lseek(static_cast<int>(handle_), at, SEEK_SET) != at)
        return last_error();
    return {};
}

std::error_code PartFile::write(const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(static_cast<int>(handle_), data, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        data += done;
        n -= static_cast<std::size_t>(done);
    }
    return {};
}

std::error_code PartFile::close() {
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    return ::close(fd) != 0 ? last_error() : std::error_code{};
}

std::optional<std::uint64_t> own_part_size(const std::filesystem::path& path) {
    const int fd = open_own_part(path, O_RDONLY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!ok) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::string> volume_of(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    return std::to_string(static_cast<unsigned long long>(st.st_dev));
}

}  // namespace zv_core::platform
