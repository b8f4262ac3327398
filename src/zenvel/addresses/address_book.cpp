/*
 * Keeps the last scan of each channel in one map and settles which address a share holds on to.
 * Both rescans go through scan, where a scanner that throws a std::exception yields an empty list;
 * that list is stored like any other, so the channel then counts as scanned.
 */
#include "zenvel/addresses/address_book.hpp"

#include <algorithm>

namespace zenvel {

namespace {

bool same_list(const AddressBook::IpList& a, const AddressBook::IpList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.ip == y.ip && x.name == y.name; });
}

}  // namespace

AddressBook::IpList AddressBook::scan(const std::string& channel) const {
    try {
        return scan_(channel);
    } catch (const std::exception&) {
        return {};
    }
}

const AddressBook::IpList& AddressBook::rescan(const std::string& channel) {
    return lists_[channel] = scan(channel);
}

bool AddressBook::rescan_if_changed(const std::string& channel) {
    IpList fresh = scan(channel);
    const auto it = lists_.find(channel);
    // A channel without an entry counts as changed even when its first scan is empty.
    if (it != lists_.end() && same_list(fresh, it->second)) return false;
    lists_[channel] = std::move(fresh);
    return true;
}

const AddressBook::IpList& AddressBook::list(const std::string& channel) const {
    static const IpList none;
    const auto it = lists_.find(channel);
    return it == lists_.end() ? none : it->second;
}

std::string AddressBook::keep_or_first(const IpList& list, const std::string& chosen) {
    const bool present =
        !chosen.empty() && std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.ip == chosen; });
    // With A and B listed, a chosen B stays, while a chosen C or an empty choice gives A.
    if (present) return chosen;
    return list.empty() ? std::string() : list.front().ip;
}

}  // namespace zenvel
