#pragma once
// A raw HTTP client over a socket to 127.0.0.1: requests go out exactly as
// written, so nothing normalises what the server must cope with.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv_test {

struct Response {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
    std::string body;
    std::string raw_head;

    std::optional<std::string> header(std::string_view name) const;
    std::vector<std::string> header_names() const;
};

class RawClient {
public:
    // Connects to 127.0.0.1:port, from the given local address.
    explicit RawClient(int port, const std::string& from = "127.0.0.1");
    ~RawClient();
    RawClient(RawClient&&) noexcept;
    RawClient& operator=(RawClient&&) noexcept;

    bool send(std::string_view bytes);
    // Reads one response; with head_only the body is not read whatever
    // Content-Length says (answers to HEAD). Throws when the connection ends
    // before a whole response arrived.
    Response read(bool head_only = false);
    // Everything the server sends until it closes the connection.
    std::string read_all();
    // Reads and drops at least `count` bytes of whatever arrives, as a
    // phone that takes in part of a download and then stops reading.
    void drop(std::size_t count);
    // True when the server closed the connection (EOF or reset) within the
    // timeout, without sending anything more.
    bool closed_by_server(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One request on a fresh connection; the request asks the server to close.
Response request(int port, std::string_view method, std::string_view target,
                 const std::vector<std::pair<std::string, std::string>>& headers = {},
                 std::string_view body = {});

// The request text as a browser would send it on a kept-alive connection.
std::string request_text(std::string_view method, std::string_view target,
                         const std::vector<std::pair<std::string, std::string>>& headers = {},
                         std::string_view body = {}, bool close = false);

// True when a new connection to the port is refused.
bool connection_refused(int port);

}  // namespace zv_test
