#pragma once
// Socket calls that differ between Windows and POSIX.

#include <chrono>
#include <cstdint>

namespace zv_core::platform {

using SocketHandle = std::uintptr_t;

// Listening sockets never share their port: SO_EXCLUSIVEADDRUSE on
// Windows; SO_REUSEADDR on POSIX, which there only lets a stopped share
// bind its port again despite connections in TIME_WAIT.
void set_listen_options(SocketHandle socket);

// Cuts a connection in both directions. Safe from another thread: it wakes
// a reader or writer blocked on the socket without closing the descriptor,
// which only the owning thread may do.
void shutdown_both(SocketHandle socket);
void shutdown_send(SocketHandle socket);

// Waits until a listening socket has a connection to accept (or a
// connected one has bytes or an end to read); false on timeout.
bool wait_readable(SocketHandle socket, std::chrono::milliseconds timeout);

// Writes to a connection the phone has closed must fail, not kill the
// process.
void ignore_broken_pipe();

}  // namespace zv_core::platform
