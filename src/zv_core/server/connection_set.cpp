#include "zv_core/server/connection_set.hpp"

namespace zv_core::detail {

ConnectionSet::Admission ConnectionSet::admit(SocketHandle socket, const std::string& peer) {
    std::lock_guard guard(mutex_);
    if (closing_) return Admission::closing;
    if (const auto it = per_address_.find(peer); it != per_address_.end() && it->second >= limits_.per_address)
        return Admission::over_cap;
    if (static_cast<int>(open_.size()) >= limits_.per_share) {
        auto oldest = open_.end();
        for (auto it = open_.begin(); it != open_.end(); ++it)
            if (it->second.token.empty() && (oldest == open_.end() || it->second.order < oldest->second.order))
                oldest = it;
        if (oldest == open_.end()) return Admission::over_cap;
        cut(oldest);
    }
    ++per_address_[peer];
    open_.emplace(socket, Open{peer, admitted_++, {}});
    return Admission::admitted;
}

void ConnectionSet::authorised(SocketHandle socket, const std::string& token) {
    std::lock_guard guard(mutex_);
    const auto it = open_.find(socket);
    if (it == open_.end()) return;
    // The request read the pass code before it changed; it ends here.
    if (token != token_)
        cut(it);
    else
        it->second.token = token;
}

void ConnectionSet::retoken(const std::string& token) {
    std::lock_guard guard(mutex_);
    token_ = token;
    for (auto it = open_.begin(); it != open_.end();) {
        const auto next = std::next(it);
        if (!it->second.token.empty() && it->second.token != token) cut(it);
        it = next;
    }
}

void ConnectionSet::release(SocketHandle socket) {
    std::lock_guard guard(mutex_);
    // Not found when a stop or a full share has already cut it.
    if (const auto it = open_.find(socket); it != open_.end()) forget(it);
}

void ConnectionSet::forget(std::map<SocketHandle, Open>::iterator it) {
    const auto count = per_address_.find(it->second.peer);
    if (count != per_address_.end() && --count->second <= 0) per_address_.erase(count);
    open_.erase(it);
}

// Under the lock, as every cut: a connection thread closes its socket only
// after release, so no descriptor here can have been closed and reused by
// then. shutdown never blocks.
void ConnectionSet::cut(std::map<SocketHandle, Open>::iterator it) {
    platform::shutdown_both(it->first);
    forget(it);
}

int ConnectionSet::begin_closing() {
    std::lock_guard guard(mutex_);
    closing_ = true;
    return static_cast<int>(open_.size());
}

int ConnectionSet::kill_all() {
    std::lock_guard guard(mutex_);
    closing_ = true;
    const int count = static_cast<int>(open_.size());
    while (!open_.empty()) cut(open_.begin());
    return count;
}

bool ConnectionSet::closing() const {
    std::lock_guard guard(mutex_);
    return closing_;
}

}  // namespace zv_core::detail
