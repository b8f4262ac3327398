#pragma once
// The listening side of a running share: the accept loop, which hands each
// connection to its own thread, and the stop that cuts them all.

#include <memory>
#include <string>
#include <system_error>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "zv_core/server/connection_set.hpp"
#include "zv_core/server/socket_leaf.hpp"

namespace zv_core {
class ShareState;
}

namespace zv_core::detail {

class Server {
public:
    // Binds and listens on (host, port), without address reuse that would
    // let two listeners share the port.
    static std::unique_ptr<Server> listen(std::shared_ptr<ShareState> share, const std::string& host, int port,
                                          std::error_code& ec);

    int bound_port() const;

    // The accept loop; returns once request_stop was called.
    void run();
    // Wakes the accept loop at once; callable from any thread.
    void request_stop();
    void close_listener();

    ConnectionSet& connections() { return *conns_; }

private:
    explicit Server(std::shared_ptr<ShareState> share);
    void hand_over(platform::Accepted accepted);

    std::shared_ptr<ShareState> share_;
    std::shared_ptr<ConnectionSet> conns_;
    boost::asio::io_context io_;  // never run: it only owns the listener's service
    boost::asio::ip::tcp::acceptor acceptor_;
    platform::AcceptWait wait_;
};

}  // namespace zv_core::detail
