#pragma once
// The open shares in the order of their tabs, and the one the window shows.
// Share 1 is always there; the others come and go, up to MAX_SHARES.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zenvel/shares/share.hpp"

namespace zenvel {

inline constexpr std::size_t MAX_SHARES = 5;

class ShareList {
public:
    using Shares = std::vector<std::unique_ptr<Share>>;

    // Every share's server reports to `sink`.
    explicit ShareList(ShareEventFn sink) : sink_(std::move(sink)) {}

    // A new share, numbered one above the highest (share 1 first), becomes
    // the one shown.
    Share& add(std::string pool, std::string token, std::string channel, bool allow_delete, int port, IpChoices ip);
    // Takes a share out, never share 1; the window then shows share 1 if it
    // showed this one. False when it is not listed.
    bool remove(const Share& sh);

    Share* find(int sid) const;
    Share& current() const { return *current_; }
    void select(Share& sh) { current_ = &sh; }

    bool full() const { return shares_.size() >= MAX_SHARES; }
    // One above the highest port any share has, for a new share's first try.
    int next_port() const;
    // The locked shares whose deadline has come, in tab order.
    std::vector<Share*> expired(double now) const;

    std::size_t size() const { return shares_.size(); }
    Shares::const_iterator begin() const { return shares_.begin(); }
    Shares::const_iterator end() const { return shares_.end(); }
    const Shares& all() const { return shares_; }

private:
    ShareEventFn sink_;
    Shares shares_;
    Share* current_ = nullptr;
    std::uint64_t next_serial_ = 1;  // tells a share from a later one given its number again
};

}  // namespace zenvel
