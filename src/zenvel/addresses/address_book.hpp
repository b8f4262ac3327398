#pragma once
// The PC's usable addresses per address channel ("lan", "ppp") as last
// scanned, and the rule by which a share keeps its chosen address.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zv_core/address/netif.hpp"

namespace zenvel {

class AddressBook {
public:
    using IpList = std::vector<zv_core::IpRecord>;
    // Scans one channel; a scan that fails gives the empty list.
    using Scanner = std::function<IpList(const std::string& channel)>;

    explicit AddressBook(Scanner scan) : scan_(std::move(scan)) {}

    // Scans the channel afresh and keeps what it found.
    const IpList& rescan(const std::string& channel);
    // Scans the channel and keeps the list when it changed or was never
    // scanned; true then. A change is another address or adapter, or
    // another order; a new classification of the same adapter is none.
    bool rescan_if_changed(const std::string& channel);

    // The channel's last list; empty before its first scan.
    const IpList& list(const std::string& channel) const;
    bool scanned(const std::string& channel) const { return lists_.contains(channel); }

    // The address a share keeps on a channel: its choice while the list
    // still holds it, else the list's first, else none.
    static std::string keep_or_first(const IpList& list, const std::string& chosen);

private:
    IpList scan(const std::string& channel) const;

    Scanner scan_;
    std::map<std::string, IpList> lists_;
};

}  // namespace zenvel
