#pragma once
// Files as the transfers use them: a download's source read at any offset
// and sent straight to a socket, and an upload's part file written in
// large blocks.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "zv_core/server/socket_leaf.hpp"

namespace zv_core::platform {

class SourceFile {
public:
    explicit SourceFile(const std::filesystem::path& path);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    bool is_open() const;

    // Sends `head`, then up to `count` bytes from `first`, in steps of at
    // most `chunk` bytes; stops early when the file ends sooner. `sent`
    // counts the file bytes that went out.
    std::error_code send(SocketHandle socket, std::string_view head, std::uint64_t first, std::uint64_t count,
                         std::size_t chunk, std::uint64_t& sent);

private:
    std::intptr_t handle_;
};

class PartFile {
public:
    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Creates a new file; fails when the name is taken.
    std::error_code create(const std::filesystem::path& path);
    // Opens an existing file to go on writing at `offset`; whatever lies
    // beyond it (a block half written when a connection broke) is cut off.
    std::error_code open_at(const std::filesystem::path& path, std::uint64_t offset);
    std::error_code write(const char* data, std::size_t n);
    // Closes the file, reporting a failure to flush it.
    std::error_code close();

private:
    std::intptr_t handle_ = -1;
};

}  // namespace zv_core::platform
