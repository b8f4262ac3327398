#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "zv_core/server/socket_leaf.hpp"

namespace zv_core::platform {

namespace {

// Keep-alive probes: the first after a minute of silence, then every six
// seconds; ten unanswered ones end the connection, about two minutes in all.
constexpr int kKeepIdleSeconds = 60;
constexpr int kKeepIntervalSeconds = 6;
constexpr int kKeepProbes = 10;
// Unsent bytes a connection queues before a send waits. With little queued,
// each piece goes out when this thread hands it over rather than when the
// receiver's acknowledgement arrives, in the receiver's time: downloads over
// loopback, where the receiver shares the two cores, ran a few per cent
// faster so (bench/README.md). What is in flight is not limited by it.
constexpr int kUnsentLowWater = 16 * 1024;

int fd(SocketHandle socket) {
    return static_cast<int>(socket);
}

void set_int(int socket, int level, int name, int value) {
    ::setsockopt(socket, level, name, &value, sizeof value);
}

void set_connection_options(int socket) {
    set_int(socket, IPPROTO_TCP, TCP_NODELAY, 1);
    set_int(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    set_int(socket, IPPROTO_TCP, TCP_KEEPIDLE, kKeepIdleSeconds);
    set_int(socket, IPPROTO_TCP, TCP_KEEPINTVL, kKeepIntervalSeconds);
    set_int(socket, IPPROTO_TCP, TCP_KEEPCNT, kKeepProbes);
    set_int(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, kUnsentLowWater);
}

bool out_of_resources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

void set_listen_options(SocketHandle socket) {
    set_int(fd(socket), SOL_SOCKET, SO_REUSEADDR, 1);
}

AcceptWait::AcceptWait() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
    wake_ = ends[0];
    aux_ = ends[1];
}

AcceptWait::~AcceptWait() {
    ::close(static_cast<int>(wake_));
    ::close(static_cast<int>(aux_));
}

void AcceptWait::wake() {
    const char byte = 1;
    // A full pipe already wakes the waiter: nothing to do when this fails.
    [[maybe_unused]] const auto ignored = ::write(static_cast<int>(aux_), &byte, 1);
}

bool AcceptWait::woken() const {
    pollfd entry{static_cast<int>(wake_), POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

WaitResult AcceptWait::wait(std::optional<SocketHandle> listener, std::optional<std::chrono::milliseconds> timeout) {
    pollfd entries[2] = {{static_cast<int>(wake_), POLLIN, 0}, {-1, POLLIN, 0}};
    if (listener) entries[1].fd = fd(*listener);
    const int wait_ms = timeout ? static_cast<int>(timeout->count()) : -1;
    int ready;
    do {
        ready = ::poll(entries, 2, wait_ms);
    } while (ready < 0 && errno == EINTR);
    if (entries[0].revents) return WaitResult::woken;
    return ready > 0 ? WaitResult::ready : WaitResult::timed_out;
}

Accepted accept_connection(SocketHandle listener) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int socket;
    do {
        socket = ::accept4(fd(listener), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    } while (socket < 0 && errno == EINTR);
    if (socket < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {Accepted::Status::none_waiting, 0, {}};
        // A connection that failed before it was taken (ECONNABORTED and the
        // like) is gone; the next one may be fine.
        return {out_of_resources(errno) ? Accepted::Status::out_of_descriptors : Accepted::Status::none_waiting, 0, {}};
    }
    set_connection_options(socket);
    char text[INET_ADDRSTRLEN] = {};
    if (peer.sin_family == AF_INET) ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return {Accepted::Status::accepted, static_cast<SocketHandle>(socket), text};
}

Received receive(SocketHandle socket, char* out, std::size_t n, std::optional<std::chrono::milliseconds> timeout) {
    if (timeout) {
        pollfd entry{fd(socket), POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(timeout->count(), 0)));
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) return {Received::Status::timed_out, 0, {}};
    }
    ssize_t got;
    do {
        got = ::recv(fd(socket), out, n, 0);
    } while (got < 0 && errno == EINTR);
    if (got > 0) return {Received::Status::data, static_cast<std::size_t>(got), {}};
    if (got == 0) return {Received::Status::closed, 0, {}};
    return {Received::Status::failed, 0, {errno, std::generic_category()}};
}

std::error_code send_all(SocketHandle socket, std::string_view bytes, bool more_follows) {
    const int flags = MSG_NOSIGNAL | (more_follows ? MSG_MORE : 0);
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd(socket), bytes.data(), bytes.size(), flags);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return {errno, std::generic_category()};
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

void shutdown_both(SocketHandle socket) {
    ::shutdown(fd(socket), SHUT_RDWR);
}

void shutdown_send(SocketHandle socket) {
    ::shutdown(fd(socket), SHUT_WR);
}

void close_socket(SocketHandle socket) {
    ::close(fd(socket));
}

void ignore_broken_pipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace zv_core::platform
