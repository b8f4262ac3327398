#include <poll.h>
#include <sys/socket.h>

#include <csignal>

#include "zv_core/server/socket_leaf.hpp"

namespace zv_core::platform {

void set_listen_options(SocketHandle socket) {
    const int on = 1;
    ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void shutdown_both(SocketHandle socket) {
    ::shutdown(static_cast<int>(socket), SHUT_RDWR);
}

void shutdown_send(SocketHandle socket) {
    ::shutdown(static_cast<int>(socket), SHUT_WR);
}

bool wait_readable(SocketHandle socket, std::chrono::milliseconds timeout) {
    pollfd entry{static_cast<int>(socket), POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(timeout.count())) > 0;
}

void ignore_broken_pipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace zv_core::platform
