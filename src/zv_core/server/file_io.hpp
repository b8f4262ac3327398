#pragma once
// Files as the transfers use them: a download's source read at any offset
// and sent straight to a socket, and an upload's part file written in
// large blocks.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "zv_core/server/socket_leaf.hpp"

namespace zv_core::platform {

// What tells one version of a file from another: its size, its last change
// to the nanosecond and its number on its volume (inode, file index).
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;  // since the Unix epoch
    std::uint64_t id = 0;
};

class SourceFile {
public:
    explicit SourceFile(const std::filesystem::path& path);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    bool is_open() const;
    // The stamp of the file as opened, so that it describes exactly the
    // bytes sent; no value when it cannot be read.
    std::optional<FileStamp> stamp() const;

    // Sends `head`, then up to `count` bytes from `first`, in steps of at
    // most `chunk` bytes; stops early when the file ends sooner. The file
    // bytes that went out are added to `sent` step by step, so another
    // thread can follow the progress.
    std::error_code send(SocketHandle socket, std::string_view head, std::uint64_t first, std::uint64_t count,
                         std::size_t chunk, std::atomic<std::uint64_t>& sent);
    // Reads up to `n` bytes from `offset` into `out`, setting `got` to how
    // many arrived: fewer only where the file ends.
    std::error_code read(std::uint64_t offset, char* out, std::size_t n, std::size_t& got);

private:
    std::intptr_t handle_;
};

// A download's source as opened, with the stamp of exactly what was opened.
struct OpenedFile {
    explicit OpenedFile(std::filesystem::path at) : path(std::move(at)), file(path) {}
    std::filesystem::path path;
    SourceFile file;
    FileStamp stamp;
};

class PartFile {
public:
    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Creates a new file; fails when the name is taken.
    std::error_code create(const std::filesystem::path& path);
    // Opens an existing part file to go on writing at `offset`; whatever
    // lies beyond it (a block half written when a connection broke) is cut
    // off. Refused unless it is our own part file (see own_part_size).
    std::error_code open_at(const std::filesystem::path& path, std::uint64_t offset);
    std::error_code write(const char* data, std::size_t n);
    // Closes the file, reporting a failure to flush it.
    std::error_code close();

private:
    std::intptr_t handle_ = -1;
};

// The size of a part file that is ours to go on writing: a plain file, not
// a link, with no other name, owned by this program's user. Anyone else who
// can write to a shared folder could put a link to a file elsewhere, a
// second name of one, or a pipe that blocks every write, in its place. No
// value for anything else.
std::optional<std::uint64_t> own_part_size(const std::filesystem::path& path);

// Which volume a folder lies on, as a key that two folders on one volume
// share; no value when the system cannot tell.
std::optional<std::string> volume_of(const std::filesystem::path& folder);

}  // namespace zv_core::platform
