#include <winsock2.h>

#include "zv_core/socket_leaf.hpp"

namespace zv_core::platform {

void set_listen_options(SocketHandle socket) {
    const BOOL on = TRUE;
    ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                 sizeof on);
}

void shutdown_both(SocketHandle socket) {
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
}

void shutdown_send(SocketHandle socket) {
    ::shutdown(static_cast<SOCKET>(socket), SD_SEND);
}

void ignore_broken_pipe() {
    // Windows sockets report a closed peer as an error, never a signal.
}

}  // namespace zv_core::platform
