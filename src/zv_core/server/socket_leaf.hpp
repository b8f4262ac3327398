#pragma once
// Socket calls that differ between Windows and POSIX. Connections are plain
// native sockets owned by their connection thread; only the accept loop's
// listener goes through the networking library.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zv_core::platform {

using SocketHandle = std::uintptr_t;

// Listening sockets never share their port: SO_EXCLUSIVEADDRUSE on
// Windows; SO_REUSEADDR on POSIX, which there only lets a stopped share
// bind its port again despite connections in TIME_WAIT.
void set_listen_options(SocketHandle socket);

enum class WaitResult { ready, woken, timed_out };

// The accept loop's sleep: it ends when a connection waits on the listener
// or another thread calls wake(), so a stop never waits out a poll step.
class AcceptWait {
public:
    AcceptWait();
    ~AcceptWait();
    AcceptWait(const AcceptWait&) = delete;
    AcceptWait& operator=(const AcceptWait&) = delete;

    void wake();
    bool woken() const;
    // Without a listener only wake() or the timeout ends the wait; no
    // timeout waits as long as it takes.
    WaitResult wait(std::optional<SocketHandle> listener, std::optional<std::chrono::milliseconds> timeout);

private:
    std::intptr_t wake_;  // POSIX: a pipe's reading end; Windows: the stop event
    std::intptr_t aux_;   // POSIX: its writing end; Windows: the event the listener sets
};

struct Accepted {
    enum class Status { accepted, none_waiting, out_of_descriptors, failed };
    Status status = Status::failed;
    SocketHandle socket = 0;
    std::string peer;  // IPv4 dotted form
};

// One non-blocking accept on a non-blocking listener. The new connection
// is blocking, without delay on small writes, and probed by TCP keep-alive
// so a phone that left the network mid-transfer is noticed in about two
// minutes. Running out of descriptors, memory or buffers is its own status:
// the accept loop must wait for resources then, not retry at once.
Accepted accept_connection(SocketHandle listener);

struct Received {
    enum class Status { data, closed, timed_out, failed };
    Status status = Status::failed;
    std::size_t bytes = 0;
    std::error_code error;
};

// Reads what has arrived, up to n bytes, waiting at most `timeout` for the
// first of them (no value: as long as it takes).
Received receive(SocketHandle socket, char* out, std::size_t n, std::optional<std::chrono::milliseconds> timeout);

// Writes all the bytes, or gives the failure. With
// `more_follows` the system may hold them back to leave with what is sent
// next (a response head with the first block of its file).
std::error_code send_all(SocketHandle socket, std::string_view bytes, bool more_follows = false);

// Cuts a connection in both directions. Safe from another thread: it wakes
// a reader or writer blocked on the socket without closing the descriptor,
// which only the owning thread may do.
void shutdown_both(SocketHandle socket);
void shutdown_send(SocketHandle socket);
void close_socket(SocketHandle socket);

// Writes to a connection the phone has closed must fail, not kill the
// process.
void ignore_broken_pipe();

}  // namespace zv_core::platform
