#include "zv_core/server/server.hpp"

#include <chrono>
#include <thread>

#include <boost/asio/ip/address_v4.hpp>

#include "zv_core/server/connection.hpp"
#include "zv_core/server/share_state.hpp"
#include "zv_core/server/socket_leaf.hpp"

namespace zv_core::detail {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr auto kStopPoll = std::chrono::milliseconds(300);
// The system's largest queue of connections waiting to be accepted. A short
// one makes a burst of connections (a page with its parallel requests, a
// thread wake-up delayed on a busy PC) wait out a full SYN retry, a second
// or more, for each connection beyond it.
constexpr int kBacklog = boost::asio::socket_base::max_listen_connections;

// Cuts and closes a socket this thread owns.
void _drop(tcp::socket& socket) {
    boost::system::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

}  // namespace

Server::Server(std::shared_ptr<ShareState> share) : share_(std::move(share)), acceptor_(io_) {}

std::shared_ptr<Server> Server::listen(std::shared_ptr<ShareState> share, const std::string& host, int port,
                                       std::error_code& ec) {
    std::shared_ptr<Server> server(new Server(std::move(share)));
    boost::system::error_code bec;
    const auto address = asio::ip::make_address_v4(host, bec);
    // Asio's acceptor constructor would turn address reuse on, so the socket
    // is opened, set up and bound by hand.
    if (!bec) server->acceptor_.open(tcp::v4(), bec);
    if (!bec) {
        platform::set_listen_options(static_cast<SocketHandle>(server->acceptor_.native_handle()));
        server->acceptor_.bind(tcp::endpoint(address, static_cast<unsigned short>(port)), bec);
    }
    if (!bec) server->acceptor_.listen(kBacklog, bec);
    if (!bec) server->acceptor_.non_blocking(true, bec);
    if (bec) {
        ec = std::error_code(bec.value(), std::system_category());
        return nullptr;
    }
    ec.clear();
    return server;
}

int Server::bound_port() const {
    boost::system::error_code ec;
    return acceptor_.local_endpoint(ec).port();
}

void Server::hand_over(tcp::socket socket) {
    boost::system::error_code ec;
    // On Windows an accepted socket inherits the listener's non-blocking
    // mode; connection threads want plain blocking calls.
    socket.native_non_blocking(false, ec);
    const auto handle = static_cast<SocketHandle>(socket.native_handle());
    if (!track(handle)) {
        _drop(socket);
        return;
    }
    auto owned = std::make_shared<tcp::socket>(std::move(socket));
    try {
        std::thread([self = shared_from_this(), owned] { serve_connection(self, std::move(*owned)); }).detach();
    } catch (const std::system_error&) {
        // Out of threads: this phone is turned away, the share goes on.
        untrack(handle);
        _drop(*owned);
    }
}

void Server::run() {
    const auto listener = static_cast<SocketHandle>(acceptor_.native_handle());
    while (!stop_requested_) {
        if (!platform::wait_readable(listener, kStopPoll)) continue;
        tcp::socket socket(io_);
        boost::system::error_code ec;
        acceptor_.accept(socket, ec);  // never blocks: the listener is non-blocking
        if (!ec) hand_over(std::move(socket));
    }
}

void Server::request_stop() {
    stop_requested_ = true;
}

void Server::close_listener() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
}

int Server::begin_closing() {
    std::lock_guard guard(_clock);
    closing_ = true;
    return static_cast<int>(_conns.size());
}

int Server::kill_all() {
    // The cut happens under the lock: a connection thread closes its socket
    // only after untrack, so no descriptor here can have been closed and
    // reused by then. shutdown() never blocks.
    std::lock_guard guard(_clock);
    closing_ = true;
    for (SocketHandle s : _conns) platform::shutdown_both(s);
    const int count = static_cast<int>(_conns.size());
    _conns.clear();
    return count;
}

bool Server::closing() const {
    std::lock_guard guard(_clock);
    return closing_;
}

bool Server::track(SocketHandle socket) {
    std::lock_guard guard(_clock);
    if (closing_) return false;
    _conns.insert(socket);
    return true;
}

void Server::untrack(SocketHandle socket) {
    std::lock_guard guard(_clock);
    _conns.erase(socket);
}

}  // namespace zv_core::detail
