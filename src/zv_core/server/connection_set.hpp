#pragma once
// The open connections of a running share: admitted under its caps, and cut
// all at once when the share stops, which is what makes a stop complete.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "zv_core/server/limits.hpp"
#include "zv_core/server/socket_leaf.hpp"

namespace zv_core::detail {

using platform::SocketHandle;

class ConnectionSet {
public:
    // `token` is the share's pass code when the server starts.
    ConnectionSet(ConnectionLimits limits, std::string token) : limits_(limits), token_(std::move(token)) {}

    enum class Admission { admitted, closing, over_cap };
    // Registers an accepted connection, unless the server is closing or
    // this address already has its most. A full share makes room by cutting
    // its oldest connection that has not shown a key yet, so a flood of
    // slow heads from many addresses cannot lock phones out; with none
    // such, the new one is refused.
    Admission admit(SocketHandle socket, const std::string& peer);
    // The connection showed the key or cookie `token`: it is never cut to
    // make room. A pass code that has changed meanwhile cuts it at once.
    void authorised(SocketHandle socket, const std::string& token);
    // The share's pass code changed: every connection authorised under
    // another one is cut, uploads under way included, so whoever held the
    // old code keeps nothing open.
    void retoken(const std::string& token);
    // Called by the connection's thread before it closes the socket, so no
    // cut can reach a descriptor that was closed and reused meanwhile.
    void release(SocketHandle socket);

    // Marks the server closing and gives the number of open connections.
    int begin_closing();
    // Marks it closing, cuts every connection, gives their number.
    int kill_all();
    bool closing() const;

private:
    struct Open {
        std::string peer;
        std::uint64_t order;
        std::string token;  // empty until a request shows the pass code
    };
    // Takes a connection out and cuts it; its thread closes it.
    void cut(std::map<SocketHandle, Open>::iterator it);
    void forget(std::map<SocketHandle, Open>::iterator it);

    const ConnectionLimits limits_;
    mutable std::mutex mutex_;
    std::string token_;
    bool closing_ = false;
    std::uint64_t admitted_ = 0;
    std::map<SocketHandle, Open> open_;
    std::map<std::string, int> per_address_;
};

}  // namespace zv_core::detail
