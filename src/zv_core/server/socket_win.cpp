#include <winsock2.h>
#include <windows.h>

#include "zv_core/server/socket_leaf.hpp"

namespace zv_core::platform {

void set_listen_options(SocketHandle socket) {
    const BOOL on = TRUE;
    ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                 sizeof on);
}

void shutdown_both(SocketHandle socket) {
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
    // A thread blocked in recv or send on the socket does not wake up on
    // the shutdown alone; cancelling the socket's pending I/O ends that call
    // with an error, still without closing the socket.
    ::CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

void shutdown_send(SocketHandle socket) {
    ::shutdown(static_cast<SOCKET>(socket), SD_SEND);
}

bool wait_readable(SocketHandle socket, std::chrono::milliseconds timeout) {
    WSAPOLLFD entry{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    return ::WSAPoll(&entry, 1, static_cast<INT>(timeout.count())) > 0;
}

void ignore_broken_pipe() {
    // Windows sockets report a closed peer as an error, never a signal.
}

}  // namespace zv_core::platform
