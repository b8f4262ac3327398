#pragma once
// For the archive tests: a client that saves a large answer to disk, and
// three independent readers of ZIP archives (Info-ZIP's unzip, Python's
// zipfile and 7-Zip) run on what it saved.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "http_client.hpp"

namespace zv_test {

namespace fs = std::filesystem;

struct Saved {
    Response head;               // status and headers; no body
    std::uint64_t received = 0;  // body bytes, until the server closed
    std::uint64_t length() const;  // as Content-Length promised
};

// Sends one request on its own connection (it should ask to close it) and
// writes the answer's body to `file` until the server closes. Blocks of
// zeros become holes, so the archive of a sparse file stays sparse on disk.
// `on_body` runs after each read with what has arrived so far. A small
// receive window keeps the server from running far ahead of the reader.
Saved save_answer(int port, const std::string& request, const fs::path& file,
                  const std::function<void(const Saved&)>& on_body = {});

// Tests `archive` with all three readers, each failure a test failure, and
// gives Python's report: {"testzip": the first bad entry or null,
// "entries": [{"name", "utf8", "method", "dir", "size", "date_time",
// "utc_mtime", "same"}]}. With `folder`, "same" tells whether each entry's
// bytes are those of the file at the same path there.
nlohmann::json read_back(const fs::path& archive, const std::optional<fs::path>& folder = std::nullopt);

// The entries' names, sorted.
std::vector<std::string> names_of(const nlohmann::json& report);

// Every entry has the bytes of its file, a UTF-8 name and no compression.
void expect_all_same(const nlohmann::json& report);

// A sparse file of `size` bytes, large without using the disk, with some
// text at the given offsets.
void make_sparse(const fs::path& path, std::uint64_t size,
                 const std::vector<std::pair<std::uint64_t, std::string>>& marks);

}  // namespace zv_test
