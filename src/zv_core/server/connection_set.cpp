#include "zv_core/server/connection_set.hpp"

namespace zv_core::detail {

ConnectionSet::Admission ConnectionSet::admit(SocketHandle socket, const std::string& peer) {
    std::lock_guard guard(_clock);
    if (closing_) return Admission::closing;
    int& from_peer = per_address_[peer];
    if (static_cast<int>(_conns.size()) >= limits_.per_share || from_peer >= limits_.per_address) {
        if (from_peer == 0) per_address_.erase(peer);
        return Admission::over_cap;
    }
    ++from_peer;
    _conns.emplace(socket, peer);
    return Admission::admitted;
}

void ConnectionSet::release(SocketHandle socket) {
    std::lock_guard guard(_clock);
    const auto it = _conns.find(socket);
    if (it == _conns.end()) return;  // already taken out by kill_all
    const auto count = per_address_.find(it->second);
    if (count != per_address_.end() && --count->second <= 0) per_address_.erase(count);
    _conns.erase(it);
}

int ConnectionSet::begin_closing() {
    std::lock_guard guard(_clock);
    closing_ = true;
    return static_cast<int>(_conns.size());
}

int ConnectionSet::kill_all() {
    // The cut happens under the lock: a connection thread closes its socket
    // only after release, so no descriptor here can have been closed and
    // reused by then. shutdown never blocks.
    std::lock_guard guard(_clock);
    closing_ = true;
    for (const auto& [socket, peer] : _conns) platform::shutdown_both(socket);
    const int count = static_cast<int>(_conns.size());
    _conns.clear();
    per_address_.clear();
    return count;
}

bool ConnectionSet::closing() const {
    std::lock_guard guard(_clock);
    return closing_;
}

}  // namespace zv_core::detail
