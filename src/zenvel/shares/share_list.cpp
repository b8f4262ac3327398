/*
 * Owns the shares and tracks which one is shown. Each share lives on the heap, so pointers to it
 * survive growth of the list and end only when it is removed. `current_` is null until the first
 * add, which must come before current().
 */
#include "zenvel/shares/share_list.hpp"

#include <algorithm>

namespace zenvel {

Share& ShareList::add(std::string pool, std::string token, std::string channel, bool allow_delete, int port,
                      IpChoices ip) {
    // An empty list gives share 1; shares 1 and 3 give 4. Removing 4 frees that number for reuse,
    // but the serial moves on.
    int sid = 0;
    for (const auto& sh : shares_) sid = std::max(sid, sh->sid);
    shares_.push_back(std::make_unique<Share>(sid + 1, next_serial_++, std::move(pool), std::move(token),
                                              std::move(channel), allow_delete, port, std::move(ip), sink_));
    current_ = shares_.back().get();
    return *current_;
}

bool ShareList::remove(const Share& sh) {
    if (sh.main) return false;
    const auto it = std::find_if(shares_.begin(), shares_.end(), [&sh](const auto& p) { return p.get() == &sh; });
    if (it == shares_.end()) return false;
    // Must happen before the erase, which destroys `sh` and would leave `current_` dangling.
    if (current_ == &sh) current_ = shares_.front().get();
    // Destroying the server ends its callbacks; events it raised before are
    // dropped when the queue hands them over.
    shares_.erase(it);
    return true;
}

Share* ShareList::find(int sid) const {
    for (const auto& sh : shares_)
        if (sh->sid == sid) return sh.get();
    return nullptr;
}

int ShareList::next_port() const {
    int port = 0;
    for (const auto& sh : shares_) port = std::max(port, sh->port());
    return port + 1;
}

std::vector<Share*> ShareList::expired(double now) const {
    std::vector<Share*> out;
    // locked() guarantees that a deadline is set, so it must be tested before the dereference.
    for (const auto& sh : shares_)
        if (sh->locked() && now >= *sh->expire_at) out.push_back(sh.get());
    return out;
}

}  // namespace zenvel
