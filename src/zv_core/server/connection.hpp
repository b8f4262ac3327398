#pragma once

#include <memory>
#include <string>

#include "zv_core/server/connection_set.hpp"

namespace zv_core {
class ShareState;
}

namespace zv_core::detail {

// Serves requests on one phone connection to the share's `port`, one after
// another, until it is to be closed; then takes it out of the set and closes
// it. Owns the socket.
void serve_connection(std::shared_ptr<ConnectionSet> conns, std::shared_ptr<ShareState> share,
                      platform::SocketHandle socket, std::string peer, int port);

}  // namespace zv_core::detail
