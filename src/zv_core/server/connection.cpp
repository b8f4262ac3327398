// The HTTP framework part of a connection: reading and checking request
// heads with Beast's parser, the keep-alive loop, the framework's own
// refusals, and the request gate that lets a stop end every connection.
#include "zv_core/server/connection.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>

#include "zv_core/server/file_io.hpp"
#include "zv_core/server/handler.hpp"
#include "zv_core/server/http_response.hpp"
#include "zv_core/server/limits.hpp"
#include "zv_core/server/share_state.hpp"
#include "zv_core/server/socket_leaf.hpp"

namespace zv_core::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kHeaderLimit = 8192;

std::chrono::milliseconds until(Clock::time_point deadline) {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds(0));
}

// The request head's source for the parser: the connection's socket, read
// under the head deadline. A connection that has made an authorised request
// may wait for its next head up to the idle time; the head deadline then
// starts with the head's first byte.
class HeadStream {
public:
    HeadStream(platform::SocketHandle socket, const ConnectionLimits& limits, bool idle_allowed)
        : socket_(socket),
          head_time_(limits.head_time),
          idle_(idle_allowed),
          deadline_(Clock::now() + (idle_allowed ? limits.idle_time : limits.head_time)) {}

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers, boost::system::error_code& ec) {
        const asio::mutable_buffer into = *asio::buffer_sequence_begin(buffers);
        const auto got = platform::receive(socket_, static_cast<char*>(into.data()), into.size(), until(deadline_));
        switch (got.status) {
        case platform::Received::Status::data:
            if (idle_) {
                idle_ = false;
                deadline_ = Clock::now() + head_time_;
            }
            ec = {};
            return got.bytes;
        case platform::Received::Status::closed: ec = asio::error::eof; break;
        case platform::Received::Status::timed_out: ec = asio::error::timed_out; break;
        case platform::Received::Status::failed: ec = asio::error::connection_reset; break;
        }
        return 0;
    }

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers) {
        boost::system::error_code ec;
        const std::size_t n = read_some(buffers, ec);
        if (ec) throw boost::system::system_error(ec);
        return n;
    }

private:
    platform::SocketHandle socket_;
    std::chrono::milliseconds head_time_;
    bool idle_;
    Clock::time_point deadline_;
};

class SocketWire final : public Wire {
public:
    SocketWire(ConnectionSet& conns, platform::SocketHandle socket, const std::string& was_authorised_under,
               beast::flat_buffer& buffer, const Request& request, std::chrono::milliseconds body_stall)
        : conns_(conns),
          socket_(socket),
          buffer_(buffer),
          request_(request),
          body_stall_(body_stall),
          authorised_under_(was_authorised_under) {
        body_left_ = request.content_length.value_or(0);
        if (!was_authorised_under.empty()) Wire::mark_authorised(was_authorised_under);
    }

    // Told at once, before the answer goes out: from then on a full share
    // must not pick this connection to make room, and a new pass code cuts
    // it.
    void mark_authorised(const std::string& token) override {
        if (!authorised()) conns_.authorised(socket_, token);
        authorised_under_ = token;
        Wire::mark_authorised(token);
    }
    const std::string& authorised_under() const { return authorised_under_; }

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
        // A body that stalls ends like one the phone cut off.
        while (got < n) {
            const auto r = platform::receive(socket_, out + got, n - got, body_stall_);
            if (r.status != platform::Received::Status::data) break;
            got += r.bytes;
        }
        body_left_ -= got;
        return got;
    }

    bool write(std::string_view head, std::string_view body = {}) override {
        const bool ok = !platform::send_all(socket_, head, !body.empty()) && !platform::send_all(socket_, body);
        if (!ok) close_after();
        return ok;
    }

    std::function<void()> cutter() const override {
        return [socket = socket_] { platform::shutdown_both(socket); };
    }

    bool send_file(std::string_view head, platform::SourceFile& file, std::uint64_t first, std::uint64_t count,
                   std::atomic<std::uint64_t>& progress) override {
        const std::uint64_t before = progress.load();
        const auto ec = file.send(socket_, head, first, count, CHUNK, progress);
        const std::uint64_t sent = progress.load() - before;
        // A file that shrank leaves the phone waiting for bytes that the
        // Content-Length promised: only closing tells it the answer ended.
        if (ec || sent < count) close_after();
        return !ec && sent == count;
    }

    // Whether the next request can be read on this connection: a body that
    // was left unread would be taken for the next request.
    bool body_done() const { return body_left_ == 0 && !request_.transfer_encoding; }

private:
    ConnectionSet& conns_;
    platform::SocketHandle socket_;
    beast::flat_buffer& buffer_;
    const Request& request_;
    std::chrono::milliseconds body_stall_;
    std::uint64_t body_left_ = 0;
    bool continued_ = false;
    std::string authorised_under_;
};

bool is_parse_error(const boost::system::error_code& ec) {
    if (ec.category() != http::make_error_code(http::error::end_of_stream).category()) return false;
    return ec != http::error::end_of_stream && ec != http::error::partial_message;
}
Request to_request(const http::request_parser<http::empty_body>& parser, std::string peer, int port) {
    const auto& head = parser.get();
    Request r;
    r.method = std::string(head.method_string());
    r.target = std::string(head.target());
    r.peer_ip = std::move(peer);
    r.port = port;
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
    if (r.method != "GET" && r.method != "HEAD" && r.method != "PUT" && r.method != "POST" && r.method != "PATCH" &&
        r.method != "DELETE")
        return 501;
    return 0;
}

}  // namespace

void serve_connection(std::shared_ptr<ConnectionSet> conns, std::shared_ptr<ShareState> share,
                      platform::SocketHandle socket, std::string peer, int port) {
    const ConnectionLimits limits = share->limits();
    beast::flat_buffer buffer;
    std::string authorised_under;  // the pass code a request of this connection showed

    // The request gate: a closing server reads and answers nothing more.
    while (!conns->closing()) {
        http::request_parser<http::empty_body> parser;
        parser.header_limit(kHeaderLimit);
        parser.body_limit(boost::none);  // bodies are read by the handler, in blocks
        parser.eager(false);
        // Bytes already here belong to the next head: its clock is running.
        HeadStream stream(socket, limits, !authorised_under.empty() && buffer.size() == 0);
        boost::system::error_code ec;
        http::read_header(stream, buffer, parser, ec);
        if (ec) {
            if (is_parse_error(ec) && !conns->closing()) platform::send_all(socket, error_response(400));
            break;
        }
        if (conns->closing()) break;

        const Request request = to_request(parser, peer, port);
        if (const int refusal = framework_refusal(parser, request)) {
            platform::send_all(socket, error_response(refusal));
            break;
        }

        SocketWire wire(*conns, socket, authorised_under, buffer, request, limits.body_stall);
        const bool reads_no_body = request.method == "GET" || request.method == "HEAD";
        if (!parser.keep_alive() || request.transfer_encoding ||
            (reads_no_body && request.content_length.value_or(0) > 0))
            wire.close_after();
        try {
            Handler(*share, wire, request).handle();
        } catch (...) {
            break;  // a failure inside one request ends its connection only
        }
        authorised_under = wire.authorised_under();
        if (wire.will_close() || !wire.body_done()) break;
    }

    conns->release(socket);
    platform::shutdown_send(socket);
    platform::close_socket(socket);
}

}  // namespace zv_core::detail
