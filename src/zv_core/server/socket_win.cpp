#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <windows.h>

#include <system_error>

#include "zv_core/server/socket_leaf.hpp"

namespace zv_core::platform {

namespace {

// Keep-alive probes: the first after a minute of silence, then every six
// seconds; Windows gives up after ten unanswered ones, about two minutes in
// all.
constexpr ULONG kKeepIdleMs = 60000;
constexpr ULONG kKeepIntervalMs = 6000;

SOCKET sock(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}

WSAEVENT event(std::intptr_t handle) {
    return reinterpret_cast<WSAEVENT>(handle);
}

std::error_code last_socket_error() {
    return {::WSAGetLastError(), std::system_category()};
}

void set_connection_options(SOCKET socket) {
    // An accepted socket inherits the listener's event selection and with
    // it the non-blocking mode; connection threads want plain blocking calls.
    ::WSAEventSelect(socket, nullptr, 0);
    u_long blocking = 0;
    ::ioctlsocket(socket, FIONBIO, &blocking);
    const BOOL on = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    tcp_keepalive keep{1, kKeepIdleMs, kKeepIntervalMs};
    DWORD returned = 0;
    ::WSAIoctl(socket, SIO_KEEPALIVE_VALS, &keep, sizeof keep, nullptr, 0, &returned, nullptr, nullptr);
}

bool out_of_resources(int error) {
    return error == WSAEMFILE || error == WSAENOBUFS;
}

}  // namespace

void set_listen_options(SocketHandle socket) {
    const BOOL on = TRUE;
    ::setsockopt(sock(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
}

AcceptWait::AcceptWait()
    : wake_(reinterpret_cast<std::intptr_t>(::WSACreateEvent())),
      aux_(reinterpret_cast<std::intptr_t>(::WSACreateEvent())) {
    if (event(wake_) == WSA_INVALID_EVENT || event(aux_) == WSA_INVALID_EVENT) throw std::system_error(last_socket_error());
}

AcceptWait::~AcceptWait() {
    ::WSACloseEvent(event(wake_));
    ::WSACloseEvent(event(aux_));
}

void AcceptWait::wake() {
    ::WSASetEvent(event(wake_));
}

bool AcceptWait::woken() const {
    return ::WaitForSingleObject(event(wake_), 0) == WAIT_OBJECT_0;
}

WaitResult AcceptWait::wait(std::optional<SocketHandle> listener, std::optional<std::chrono::milliseconds> timeout) {
    WSAEVENT events[2] = {event(wake_), event(aux_)};
    DWORD count = 1;
    if (listener) {
        // Selecting again is harmless: a connection already waiting sets
        // the event at once.
        ::WSAEventSelect(sock(*listener), events[1], FD_ACCEPT);
        count = 2;
    }
    const DWORD wait_ms = timeout ? static_cast<DWORD>(timeout->count()) : WSA_INFINITE;
    const DWORD index = ::WSAWaitForMultipleEvents(count, events, FALSE, wait_ms, FALSE);
    if (index == WSA_WAIT_EVENT_0) return WaitResult::woken;
    if (index == WSA_WAIT_EVENT_0 + 1) {
        ::WSAResetEvent(events[1]);
        return WaitResult::ready;
    }
    return WaitResult::timed_out;
}

Accepted accept_connection(SocketHandle listener) {
    sockaddr_in peer{};
    int length = sizeof peer;
    const SOCKET socket = ::accept(sock(listener), reinterpret_cast<sockaddr*>(&peer), &length);
    if (socket == INVALID_SOCKET) {
        const int error = ::WSAGetLastError();
        return {out_of_resources(error) ? Accepted::Status::out_of_descriptors : Accepted::Status::none_waiting, 0, {}};
    }
    set_connection_options(socket);
    char text[INET_ADDRSTRLEN] = {};
    if (peer.sin_family == AF_INET) ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return {Accepted::Status::accepted, static_cast<SocketHandle>(socket), text};
}

Received receive(SocketHandle socket, char* out, std::size_t n, std::optional<std::chrono::milliseconds> timeout) {
    // A blocking receive with a time limit: the cut from another thread
    // (shutdown_both) cancels it, which a poll would not notice.
    DWORD limit_ms = 0;  // no limit
    if (timeout) {
        if (timeout->count() <= 0) return {Received::Status::timed_out, 0, {}};
        limit_ms = static_cast<DWORD>(timeout->count());
    }
    ::setsockopt(sock(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit_ms), sizeof limit_ms);
    const int step = n > (1u << 30) ? (1 << 30) : static_cast<int>(n);
    const int got = ::recv(sock(socket), out, step, 0);
    if (got > 0) return {Received::Status::data, static_cast<std::size_t>(got), {}};
    if (got == 0) return {Received::Status::closed, 0, {}};
    const int error = ::WSAGetLastError();
    if (error == WSAETIMEDOUT) return {Received::Status::timed_out, 0, {}};
    return {Received::Status::failed, 0, {error, std::system_category()}};
}

std::error_code send_all(SocketHandle socket, std::string_view bytes, bool) {
    while (!bytes.empty()) {
        const int step = bytes.size() > (1u << 30) ? (1 << 30) : static_cast<int>(bytes.size());
        const int sent = ::send(sock(socket), bytes.data(), step, 0);
        if (sent == SOCKET_ERROR) return last_socket_error();
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

void shutdown_both(SocketHandle socket) {
    ::shutdown(sock(socket), SD_BOTH);
    // A thread blocked in recv or send on the socket does not wake up on
    // the shutdown alone; cancelling the socket's pending I/O ends that call
    // with an error, still without closing the socket.
    ::CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

void shutdown_send(SocketHandle socket) {
    ::shutdown(sock(socket), SD_SEND);
}

void close_socket(SocketHandle socket) {
    ::closesocket(sock(socket));
}

void ignore_broken_pipe() {
    // Windows sockets report a closed peer as an error, never a signal.
}

}  // namespace zv_core::platform
