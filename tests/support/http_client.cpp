#include "http_client.hpp"

#include <stdexcept>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "zv_core/text/text.hpp"

namespace zv_test {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// No answer within this time counts as a hang; far above any real answer.
constexpr auto kReadTimeout = std::chrono::seconds(20);

}  // namespace

struct RawClient::Impl {
    asio::io_context io;
    tcp::socket socket{io};
    std::string pending;  // bytes read but not yet consumed
    bool eof = false;

    // Reads more bytes into `pending`; false on end of stream or error.
    // Throws when nothing happens within the timeout.
    bool fill(std::chrono::milliseconds timeout) {
        char buf[65536];
        // Stands for "not finished yet": it is still there after the run only if the handler never
        // ran.
        boost::system::error_code result = asio::error::would_block;
        std::size_t got = 0;
        socket.async_read_some(asio::buffer(buf), [&](const boost::system::error_code& ec, std::size_t n) {
            result = ec;
            got = n;
        });
        // A context that ran out of work stays stopped, and without this the next run would return
        // at once.
        io.restart();
        io.run_for(timeout);
        if (result == asio::error::would_block) {
            boost::system::error_code ignored;
            socket.cancel(ignored);
            // The handler writes to locals of this call, so the cancelled read must finish before
            // the throw unwinds them.
            io.restart();
            io.run();
            throw std::runtime_error("timeout");
        }
        pending.append(buf, got);
        if (result) eof = true;
        return !result;
    }
};

std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (zv_core::ascii_lower(n) == zv_core::ascii_lower(name)) return v;
    return std::nullopt;
}

std::vector<std::string> Response::header_names() const {
    std::vector<std::string> out;
    for (const auto& h : headers) out.push_back(h.first);
    return out;
}

RawClient::RawClient(int port, const std::string& from) : impl_(std::make_unique<Impl>()) {
    impl_->socket.open(tcp::v4());
    // Port 0 lets the system pick the local port; only the source address is chosen.
    impl_->socket.bind(tcp::endpoint(asio::ip::make_address_v4(from), 0));
    impl_->socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)));
}

// Defaulted here, where Impl is complete, since unique_ptr needs its full type to delete it.
RawClient::~RawClient() = default;
RawClient::RawClient(RawClient&&) noexcept = default;
RawClient& RawClient::operator=(RawClient&&) noexcept = default;

bool RawClient::send(std::string_view bytes) {
    boost::system::error_code ec;
    asio::write(impl_->socket, asio::buffer(bytes.data(), bytes.size()), ec);
    return !ec;
}

Response RawClient::read(bool head_only) {
    auto& p = impl_->pending;
    std::size_t end;
    // The blank line may arrive split over several reads, or already be waiting behind an earlier
    // response.
    while ((end = p.find("\r\n\r\n")) == std::string::npos)
        if (!impl_->fill(kReadTimeout)) throw std::runtime_error("connection ended before a response head");

    Response r;
    r.raw_head = p.substr(0, end + 4);
    std::string head = p.substr(0, end);
    p.erase(0, end + 4);
    std::size_t line_end = head.find("\r\n");
    const std::string status_line = head.substr(0, line_end);
    // In "HTTP/1.1 200 OK" the version and its space fill places 0 to 8, so the code is the three
    // characters from 9.
    r.status = std::stoi(status_line.substr(9, 3));
    while (line_end != std::string::npos) {
        const std::size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        r.headers.emplace_back(line.substr(0, colon), value);
    }
    // An interim 1xx answer has no body; the final response is left for the next call to read.
    if (head_only || r.status < 200) return r;
    // Without a Content-Length the body counts as empty, and whatever follows the head stays in
    // pending.
    const std::size_t length = std::stoull(r.header("Content-Length").value_or("0"));
    while (p.size() < length)
        if (!impl_->fill(kReadTimeout)) throw std::runtime_error("connection ended inside a response body");
    r.body = p.substr(0, length);
    p.erase(0, length);
    return r;
}

std::string RawClient::read_all() {
    while (impl_->fill(kReadTimeout)) {
    }
    return std::exchange(impl_->pending, {});
}

void RawClient::drop(std::size_t count) {
    while (impl_->pending.size() < count)
        if (!impl_->fill(kReadTimeout)) throw std::runtime_error("connection ended before enough bytes arrived");
    impl_->pending.clear();
}

// Bytes already waiting or newly arrived give false, and so does silence until the timeout, which
// fill reports by throwing; only an end of stream or a read error gives true.
bool RawClient::closed_by_server(std::chrono::milliseconds timeout) {
    if (!impl_->pending.empty()) return false;
    try {
        return !impl_->fill(timeout) && impl_->pending.empty();
    } catch (const std::runtime_error&) {
        return false;  // still open
    }
}

Response request(int port, std::string_view method, std::string_view target,
                 const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body) {
    RawClient client(port);
    client.send(request_text(method, target, headers, body, true));
    return client.read(method == "HEAD");
}

std::string request_text(std::string_view method, std::string_view target,
                         const std::vector<std::pair<std::string, std::string>>& headers, std::string_view body,
                         bool close) {
    std::string out = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    bool has_length = false;
    for (const auto& [n, v] : headers) {
        out += n + ": " + v + "\r\n";
        has_length |= zv_core::ascii_lower(n) == "content-length" || zv_core::ascii_lower(n) == "transfer-encoding";
    }
    // A length or transfer encoding given by the caller stands as it is, even if it disagrees with
    // the body. Otherwise an empty PUT, POST or PATCH still says "Content-Length: 0", while an
    // empty GET says nothing.
    if (!has_length && (!body.empty() || method == "PUT" || method == "POST" || method == "PATCH"))
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (close) out += "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}

bool connection_refused(int port) {
    try {
        // The constructor connects and throws on failure.
        RawClient client(port);
        return false;
    } catch (const boost::system::system_error&) {
        return true;
    }
}

}  // namespace zv_test
