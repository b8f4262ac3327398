#pragma once
// The requests of a resumable upload as the page sends them, through real
// sockets, and waits for what the server does with them in its own time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "share_fixture.hpp"
#include "wait_until.hpp"
#include "zv_core/text/base64.hpp"

namespace zv_test {

using Fields = ShareFixture::Fields;

inline const std::string kId = "Qx7-a_Zp0KdLmN3sTu9wYb";  // 22 characters: 132 bits
inline const std::string kUrl = "/api/uploads/" + kId;

inline std::string metadata(const std::string& id, const std::string& dir, const std::string& name) {
    return "id " + zv_core::base64_encode(id) + ",dir " + zv_core::base64_encode(dir) + ",name " +
           zv_core::base64_encode(name);
}

inline Fields begin_fields(std::uint64_t length, const std::string& meta) {
    return {{"Tus-Resumable", "1.0.0"}, {"Upload-Length", std::to_string(length)}, {"Upload-Metadata", meta}};
}

inline Fields patch_fields(std::uint64_t offset, std::uint64_t length) {
    return {{"Tus-Resumable", "1.0.0"},
            {"Upload-Offset", std::to_string(offset)},
            {"Content-Type", "application/offset+octet-stream"},
            {"Content-Length", std::to_string(length)}};
}

inline const Fields kVersion{{"Tus-Resumable", "1.0.0"}};

inline std::vector<fs::path> part_files(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().filename().string().ends_with(".zvpart")) out.push_back(e.path());
    return out;
}

inline Response begin(const ShareFixture& share, std::uint64_t length, const std::string& name, const std::string& dir = "",
               const std::string& id = kId) {
    return share.call("POST", "/api/uploads", {}, begin_fields(length, metadata(id, dir, name)));
}

inline Response patch(const ShareFixture& share, std::uint64_t offset, std::string_view bytes,
               const std::string& url = kUrl) {
    return share.call("PATCH", url, bytes, patch_fields(offset, bytes.size()));
}

inline std::optional<std::uint64_t> offset_of(const ShareFixture& share, const std::string& url = kUrl) {
    const Response r = share.call("HEAD", url, {}, kVersion);
    if (r.status != 200) return std::nullopt;
    return std::stoull(r.header("Upload-Offset").value_or("x"));
}

// Sends the head of an append and the first bytes of its body, then holds
// the connection open until the test lets go of it.
inline RawClient start_patch(const ShareFixture& share, std::uint64_t offset, std::uint64_t announced,
                      std::string_view first_bytes) {
    RawClient client(share.port);
    client.send(request_text("PATCH", kUrl, share.with_cookie(patch_fields(offset, announced))));
    client.send(first_bytes);
    return client;
}

// Waits until the server has taken in the bytes of a cut or held append.
inline bool offset_reaches(const ShareFixture& share, std::uint64_t expected) {
    return wait_until([&] { return offset_of(share) == expected; });
}

// Waits until the one part file in the pool holds `size` bytes.
inline bool part_reaches(const ShareFixture& share, std::uintmax_t size) {
    return wait_until([&] {
        const auto parts = part_files(share.pool);
        return parts.size() == 1 && fs::file_size(parts[0]) >= size;
    });
}

}  // namespace zv_test
