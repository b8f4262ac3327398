#include "zv_core/server/server.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include <boost/asio/ip/address_v4.hpp>

#include "zv_core/server/connection.hpp"
#include "zv_core/server/share_state.hpp"

namespace zv_core::detail {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// The system's largest queue of connections waiting to be accepted. A short
// one makes a burst of connections (a page with its parallel requests, a
// thread wake-up delayed on a busy PC) wait out a full SYN retry, a second
// or more, for each connection beyond it.
constexpr int kBacklog = boost::asio::socket_base::max_listen_connections;

// Out of descriptors, the waiting connection stays queued and the listener
// stays ready: the loop pauses instead of spinning, short at first so the
// share answers again soon after descriptors free up.
constexpr auto kFirstPause = std::chrono::milliseconds(20);
constexpr auto kLongestPause = std::chrono::milliseconds(500);

void turn_away(platform::SocketHandle socket) {
    platform::shutdown_both(socket);
    platform::close_socket(socket);
}

}  // namespace

Server::Server(std::shared_ptr<ShareState> share)
    : share_(std::move(share)),
      conns_(std::make_shared<ConnectionSet>(share_->limits(), share_->token())),
      acceptor_(io_) {}

std::unique_ptr<Server> Server::listen(std::shared_ptr<ShareState> share, const std::string& host, int port,
                                       std::error_code& ec) {
    std::unique_ptr<Server> server(new Server(std::move(share)));
    boost::system::error_code bec;
    const auto address = asio::ip::make_address_v4(host, bec);
    // Asio's acceptor constructor would turn address reuse on, so the socket
    // is opened, set up and bound by hand.
    if (!bec) server->acceptor_.open(tcp::v4(), bec);
    if (!bec) {
        platform::set_listen_options(static_cast<platform::SocketHandle>(server->acceptor_.native_handle()));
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

void Server::hand_over(platform::Accepted accepted) {
    const platform::SocketHandle socket = accepted.socket;
    // Over a cap (or closing): closed at once, before it costs a thread.
    if (conns_->admit(socket, accepted.peer) != ConnectionSet::Admission::admitted) {
        turn_away(socket);
        return;
    }
    try {
        std::thread([conns = conns_, share = share_, socket, peer = std::move(accepted.peer),
                     port = bound_port()]() mutable {
            serve_connection(conns, share, socket, std::move(peer), port);
        }).detach();
    } catch (const std::system_error&) {
        // Out of threads: this phone is turned away, the share goes on.
        conns_->release(socket);
        turn_away(socket);
    }
}

void Server::run() {
    const auto listener = static_cast<platform::SocketHandle>(acceptor_.native_handle());
    auto pause = kFirstPause;
    while (wait_.wait(listener, std::nullopt) == platform::WaitResult::ready) {
        platform::Accepted accepted = platform::accept_connection(listener);
        if (accepted.status == platform::Accepted::Status::accepted) {
            hand_over(std::move(accepted));
            pause = kFirstPause;
        } else if (accepted.status == platform::Accepted::Status::out_of_descriptors) {
            wait_.wait(std::nullopt, pause);
            pause = std::min<std::chrono::milliseconds>(pause * 2, kLongestPause);
        }
    }
}

void Server::request_stop() {
    wait_.wake();
}

void Server::close_listener() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
}

}  // namespace zv_core::detail
