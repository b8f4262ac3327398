/*
 * Builds the two address lists from one pipeline. Each call of local_ips or ppp_ips runs a fresh
 * scan: the adapter list is read, a probe socket finds the outgoing address, and ips_from_adapters
 * filters, ranks and deduplicates the records. The callers then keep only their own kinds, which
 * preserves the ranking. Duplicates go before that split, so an address lands in at most one list.
 */
#include "zv_core/address/netif.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <unordered_set>
#include <utility>

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/io_context.hpp>

#include "zv_core/address/netif_leaf.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core {

namespace {

// Any stable public address behind the default route serves; a literal, so
// no name is looked up.
constexpr const char* kRouteProbeAddress = "8.8.8.8";
constexpr unsigned short kRouteProbePort = 53;

// The digit check comes first because from_chars alone would take "-5" and read "12x" as 12.
// Digits too large for long long give no value.
std::optional<long long> decimal(std::string_view part) {
    if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long long value = 0;
    if (std::from_chars(part.data(), part.data() + part.size(), value).ec != std::errc{}) return std::nullopt;
    return value;
}

// The first two numbers of a dotted address; the rest is not looked at.
std::optional<std::pair<long long, long long>> first_two(std::string_view address) {
    const auto dot = address.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view rest = address.substr(dot + 1);
    const auto a = decimal(address.substr(0, dot));
    // Without a second dot, find gives npos and substr takes the whole rest, so "10.5" yields 10
    // and 5.
    const auto b = decimal(rest.substr(0, rest.find('.')));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// ips_from_adapters ranks by these strings and the two channels filter on "ppp", so a changed
// spelling must change there too.
std::string kind_of(int if_type) {
    switch (if_type) {
        case IF_ETHERNET: return "ethernet";
        case IF_WIFI: return "wifi";
        case IF_PPP: return "ppp";
        default: return "other";
    }
}

// The trailing dots matter: "0." matches only a first number of 0, not "10.".
bool unusable_ppp_address(std::string_view ip) {
    return ip.starts_with("127.") || ip.starts_with("169.254.") || ip.starts_with("0.");
}

// The local address the system would send internet traffic from. Connecting
// a UDP socket only picks the route; no packet leaves.
std::string route_ip() {
    namespace ip = boost::asio::ip;
    boost::asio::io_context io;
    ip::udp::socket probe(io);
    boost::system::error_code ec;
    probe.open(ip::udp::v4(), ec);
    if (ec) return {};
    probe.connect(ip::udp::endpoint(ip::make_address_v4(kRouteProbeAddress), kRouteProbePort), ec);
    if (ec) return {};
    // The local address is known only once connect has picked a route. An empty result matches no
    // record, so ranking then ignores the route.
    const auto local = probe.local_endpoint(ec);
    if (ec) return {};
    return local.address().to_string();
}

IpScan scan_ips() {
    platform::AdapterList list = platform::list_adapters();
    if (!list.error.empty()) return {{}, list.error};
    return {ips_from_adapters(list.adapters, route_ip()), {}};
}

}  // namespace

bool is_lan_ip(std::string_view address) {
    const auto ab = first_two(address);
    if (!ab) return false;
    const auto [a, b] = *ab;
    // The second number decides for 172: 172.31 is private, 172.32 is not.
    return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

bool is_cgnat(std::string_view address) {
    const auto ab = first_two(address);
    if (!ab) return false;
    const auto [a, b] = *ab;
    return (a == 100 && b >= 64 && b <= 127) || is_lan_ip(address);
}

bool is_virtual(std::string_view description, std::string_view friendly_name) {
    std::string joined(description);
    // The space stops the two texts from running together into a false match, and lets "tap "
    // match a description ending in "tap".
    joined.push_back(' ');
    joined.append(friendly_name);
    const std::string text = lower_text(joined);
    return std::any_of(VIRTUAL_WORDS.begin(), VIRTUAL_WORDS.end(),
                       [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

std::vector<IpRecord> ips_from_adapters(const std::vector<Adapter>& adapters, std::string_view route_ip) {
    std::vector<IpRecord> records;
    for (const Adapter& adapter : adapters) {
        if (!adapter.up || adapter.if_type == IF_LOOPBACK) continue;
        for (const std::string& ip : adapter.ipv4) {
            if (adapter.if_type == IF_PPP) {
                // A dial-up address is usually public; private ones are kept
                // too and flagged by is_cgnat later.
                if (!unusable_ppp_address(ip)) records.push_back({ip, adapter.name, "ppp", false, std::nullopt});
            } else if (is_lan_ip(ip)) {
                records.push_back({ip, adapter.name, kind_of(adapter.if_type),
                                   is_virtual(adapter.description, adapter.name), std::nullopt});
            }
        }
    }
    // Tuples compare left to right and false sorts first. A real adapter off the route gives
    // (false, true, ...) and so precedes a virtual one that carries it, (true, false, ...).
    const auto rank = [&](const IpRecord& r) {
        const bool common_kind = r.kind == "wifi" || r.kind == "ethernet";
        return std::tuple{r.virtual_, r.ip != route_ip, !common_kind};
    };
    // Stable, so records of equal rank keep the system's order.
    std::stable_sort(records.begin(), records.end(),
                     [&](const IpRecord& x, const IpRecord& y) { return rank(x) < rank(y); });
    // The first record of an address is its best-placed one.
    std::vector<IpRecord> unique;
    std::unordered_set<std::string> seen;
    // The set stores its own copy of the address before the record is moved out.
    for (IpRecord& r : records)
        if (seen.insert(r.ip).second) unique.push_back(std::move(r));
    return unique;
}

IpScan local_ips() {
    IpScan scan = scan_ips();
    std::erase_if(scan.ips, [](const IpRecord& r) { return r.kind == "ppp"; });
    return scan;
}

IpScan ppp_ips() {
    IpScan scan = scan_ips();
    std::erase_if(scan.ips, [](const IpRecord& r) { return r.kind != "ppp"; });
    // Set only after the filter, so LAN records never carry a value.
    for (IpRecord& r : scan.ips) r.cgnat = is_cgnat(r.ip);
    return scan;
}

}  // namespace zv_core
