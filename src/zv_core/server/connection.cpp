// The HTTP framework part of a connection: reading and checking request
// heads with Beast's parser, the keep-alive loop, the framework's own
// refusals, and the request gate that lets a stop end every connection.
#include "zv_core/server/connection.hpp"

#include <algorithm>
#include <cstring>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>

#include "zv_core/server/file_io.hpp"
#include "zv_core/server/handler.hpp"
#include "zv_core/server/http_response.hpp"
#include "zv_core/server/server.hpp"
#include "zv_core/server/share_state.hpp"
#include "zv_core/server/socket_leaf.hpp"
#include "zv_core/server/limits.hpp"

namespace zv_core::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

constexpr std::size_t kHeaderLimit = 8192;

class SocketWire final : public Wire {
public:
    SocketWire(tcp::socket& socket, beast::flat_buffer& buffer, const Request& request)
        : socket_(socket), buffer_(buffer), request_(request) {
        body_left_ = request.content_length.value_or(0);
    }

    std::size_t read_body(char* out, std::size_t n) override {
        if (n > body_left_) n = static_cast<std::size_t>(body_left_);
        if (n > 0 && request_.expect_continue && !continued_) {
            continued_ = true;
            if (!write("HTTP/1.1 100 Continue\r\n\r\n")) return 0;
        }
        std::size_t got = 0;
        // Bytes that arrived together with the head come first.
        if (buffer_.size() > 0 && n > 0) {
            const std::size_t take = std::min(n, buffer_.size());
            std::memcpy(out, buffer_.data().data(), take);
            buffer_.consume(take);
            got = take;
        }
        boost::system::error_code ec;
        while (got < n) {
            const std::size_t r = socket_.read_some(asio::buffer(out + got, n - got), ec);
            if (ec || r == 0) break;
            got += r;
        }
        body_left_ -= got;
        return got;
    }

    bool write(std::string_view bytes) override {
        boost::system::error_code ec;
        asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ec);
        if (ec) close_after();
        return !ec;
    }

    bool send_file(std::string_view head, platform::SourceFile& file, std::uint64_t first,
                   std::uint64_t count) override {
        std::uint64_t sent = 0;
        const auto ec =
            file.send(static_cast<SocketHandle>(socket_.native_handle()), head, first, count, CHUNK, sent);
        // A file that shrank leaves the phone waiting for bytes that the
        // Content-Length promised: only closing tells it the answer ended.
        if (ec || sent < count) close_after();
        return !ec && sent == count;
    }

    // Whether the next request can be read on this connection: a body that
    // was left unread would be taken for the next request.
    bool body_done() const { return body_left_ == 0 && !request_.transfer_encoding; }

private:
    tcp::socket& socket_;
    beast::flat_buffer& buffer_;
    const Request& request_;
    std::uint64_t body_left_ = 0;
    bool continued_ = false;
};

bool is_parse_error(const boost::system::error_code& ec) {
    if (ec.category() != http::make_error_code(http::error::end_of_stream).category()) return false;
    return ec != http::error::end_of_stream && ec != http::error::partial_message;
}

std::string peer_address(const tcp::socket& socket) {
    boost::system::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    if (ec) return {};
    const auto address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

Request to_request(const http::request_parser<http::empty_body>& parser, std::string peer) {
    const auto& head = parser.get();
    Request r;
    r.method = std::string(head.method_string());
    r.target = std::string(head.target());
    r.peer_ip = std::move(peer);
    for (const auto& field : head) r.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    if (const auto length = parser.content_length()) r.content_length = *length;
    r.transfer_encoding = head.find(http::field::transfer_encoding) != head.end();
    const auto expect = head.find(http::field::expect);
    r.expect_continue = head.version() >= 11 && expect != head.end() &&
                        beast::iequals(expect->value(), "100-continue");
    return r;
}

// Requests the framework refuses itself; the connection closes afterwards.
int framework_refusal(const http::request_parser<http::empty_body>& parser, const Request& r) {
    const auto& head = parser.get();
    const bool has_length = head.find(http::field::content_length) != head.end();
    // A body length given two ways, or chunked framing on HTTP/1.0, is how
    // requests get smuggled past a proxy: refuse rather than guess.
    if (r.transfer_encoding && (has_length || head.version() < 11)) return 400;
    if (r.method != "GET" && r.method != "HEAD" && r.method != "PUT" && r.method != "POST") return 501;
    return 0;
}

}  // namespace

void serve_connection(std::shared_ptr<Server> server, tcp::socket socket) {
    const auto handle = static_cast<SocketHandle>(socket.native_handle());
    boost::system::error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
    const std::string peer = peer_address(socket);
    beast::flat_buffer buffer;

    // The request gate: a closing server reads and answers nothing more.
    while (!server->closing()) {
        http::request_parser<http::empty_body> parser;
        parser.header_limit(kHeaderLimit);
        parser.body_limit(boost::none);  // bodies are read by the handler, in blocks
        parser.eager(false);
        http::read_header(socket, buffer, parser, ec);
        if (ec) {
            if (is_parse_error(ec) && !server->closing()) {
                boost::system::error_code ignored;
                const std::string answer = error_response(400);
                asio::write(socket, asio::buffer(answer), ignored);
            }
            break;
        }
        if (server->closing()) break;

        const Request request = to_request(parser, peer);
        if (const int refusal = framework_refusal(parser, request)) {
            boost::system::error_code ignored;
            const std::string answer = error_response(refusal);
            asio::write(socket, asio::buffer(answer), ignored);
            break;
        }

        SocketWire wire(socket, buffer, request);
        const bool reads_no_body = request.method == "GET" || request.method == "HEAD";
        if (!parser.keep_alive() || request.transfer_encoding ||
            (reads_no_body && request.content_length.value_or(0) > 0))
            wire.close_after();
        try {
            Handler(server->share(), wire, request).handle();
        } catch (...) {
            break;  // a failure inside one request ends its connection only
        }
        if (wire.will_close() || !wire.body_done()) break;
    }

    server->untrack(handle);
    platform::shutdown_send(handle);
    boost::system::error_code ignored;
    socket.close(ignored);
}

}  // namespace zv_core::detail
