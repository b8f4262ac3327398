#pragma once
// The open connections of a running share: admitted under its caps, and cut
// all at once when the share stops, which is what makes a stop complete.

#include <map>
#include <mutex>
#include <string>

#include "zv_core/server/limits.hpp"
#include "zv_core/server/socket_leaf.hpp"

namespace zv_core::detail {

using platform::SocketHandle;

class ConnectionSet {
public:
    explicit ConnectionSet(ConnectionLimits limits) : limits_(limits) {}

    enum class Admission { admitted, closing, over_cap };
    // Registers an accepted connection, unless the server is closing or the
    // share or this address already has its most.
    Admission admit(SocketHandle socket, const std::string& peer);
    // Called by the connection's thread before it closes the socket, so no
    // cut can reach a descriptor that was closed and reused meanwhile.
    void release(SocketHandle socket);

    // Marks the server closing and gives the number of open connections.
    int begin_closing();
    // Marks it closing, cuts every connection, gives their number.
    int kill_all();
    bool closing() const;

private:
    const ConnectionLimits limits_;
    mutable std::mutex _clock;
    bool closing_ = false;
    std::map<SocketHandle, std::string> _conns;  // socket -> client address
    std::map<std::string, int> per_address_;
};

}  // namespace zv_core::detail
