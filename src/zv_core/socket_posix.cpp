/*
 * Sets the listening, shutdown and signal behaviour of sockets through POSIX calls.
 */
#include <sys/socket.h>

#include <csignal>

#include "zv_core/socket_leaf.hpp"

namespace zv_core::platform {

void set_listen_options(SocketHandle socket) {
    const int on = 1;
    ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void shutdown_both(SocketHandle socket) {
    ::shutdown(static_cast<int>(socket), SHUT_RDWR);
}

// The peer sees the end of the stream, while this side can still receive.
void shutdown_send(SocketHandle socket) {
    ::shutdown(static_cast<int>(socket), SHUT_WR);
}

void ignore_broken_pipe() {
    // Writing to a closed peer then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace zv_core::platform
