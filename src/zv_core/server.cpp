#include "zv_core/server.hpp"

#include <chrono>
#include <thread>

#include <boost/asio/ip/address_v4.hpp>

#include "zv_core/connection.hpp"
#include "zv_core/share_state.hpp"
#include "zv_core/socket_leaf.hpp"

namespace zv_core::detail {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr auto kStopPoll = std::chrono::milliseconds(300);
constexpr int kBacklog = 5;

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
    if (bec) {
        ec = std::error_code(bec.value(), std::system_category());
        return nullptr;
    }
    ec.clear();
    server->accept_next();
    return server;
}

int Server::bound_port() const {
    boost::system::error_code ec;
    return acceptor_.local_endpoint(ec).port();
}

void Server::accept_next() {
    acceptor_.async_accept([this](const boost::system::error_code& ec, tcp::socket socket) {
        if (stop_requested_) return;
        if (!ec) {
            const auto handle = static_cast<SocketHandle>(socket.native_handle());
            if (!track(handle)) {
                _drop(socket);
            } else {
                std::thread([self = shared_from_this(), s = std::move(socket)]() mutable {
                    serve_connection(self, std::move(s));
                }).detach();
            }
        }
        accept_next();
    });
}

void Server::run() {
    while (!stop_requested_) io_.run_for(kStopPoll);
}

void Server::request_stop() {
    stop_requested_ = true;
    io_.stop();  // wakes the loop at once instead of at the next poll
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
