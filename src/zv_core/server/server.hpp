#pragma once
// The listening side of a running share: the accept loop, the set of open
// connections and the cut that makes a stop complete.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace zv_core {
class ShareState;
}

namespace zv_core::detail {

using SocketHandle = std::uintptr_t;

class Server : public std::enable_shared_from_this<Server> {
public:
    // Binds and listens on (host, port), without address reuse that would
    // let two listeners share the port.
    static std::shared_ptr<Server> listen(std::shared_ptr<ShareState> share, const std::string& host, int port,
                                          std::error_code& ec);

    int bound_port() const;
    ShareState& share() { return *share_; }

    // The accept loop; returns once a stop was asked for (it looks for one
    // every 0.3 s while no phone connects).
    void run();
    void request_stop();
    void close_listener();

    // Marks the server closing and gives the number of open connections.
    int begin_closing();
    // Marks it closing, cuts every tracked connection, gives their number.
    int kill_all();
    bool closing() const;

    // Connection threads register their socket, and take it out again
    // before they close it.
    bool track(SocketHandle socket);
    void untrack(SocketHandle socket);

private:
    Server(std::shared_ptr<ShareState> share);
    // Gives an accepted connection its own thread.
    void hand_over(boost::asio::ip::tcp::socket socket);

    std::shared_ptr<ShareState> share_;
    boost::asio::io_context io_;  // never run: it only owns the sockets' services
    boost::asio::ip::tcp::acceptor acceptor_;
    std::atomic<bool> stop_requested_{false};

    mutable std::mutex _clock;
    bool closing_ = false;
    std::set<SocketHandle> _conns;
};

}  // namespace zv_core::detail
