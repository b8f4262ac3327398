#pragma once
// The PC's IPv4 addresses that a phone can reach, for the two address
// channels: private LAN addresses ("lan") and broadband dial-up addresses
// ("ppp"), each list best first. IPv6 is not used.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv_core {

// Interface types as Windows numbers them.
inline constexpr int IF_ETHERNET = 6;
inline constexpr int IF_WIFI = 71;
inline constexpr int IF_PPP = 23;
inline constexpr int IF_LOOPBACK = 24;  // software loopback: never listed
inline constexpr int IF_OTHER = 1;

// Parts of an adapter's description or name that mark it virtual (VPNs,
// virtual machines, tunnels), lower case. "tap " and "tap-" keep their
// space and hyphen so that words like "laptop" do not match.
inline constexpr std::array<std::string_view, 24> VIRTUAL_WORDS = {
    "virtual", "hyper-v", "vmware",   "virtualbox", "tap-",   "tap ",     "wintun",    "wireguard",
    "loopback", "bluetooth", "miniport", "npcap", "vpn",    "zerotier", "tailscale", "docker",
    "vethernet", "fortinet", "openvpn", "pangp",  "cisco anyconnect", "teredo", "isatap", "kernel debug",
};

struct IpRecord {
    std::string ip;    // dotted decimal
    std::string name;  // the adapter's friendly name; may be empty
    std::string kind;  // "ethernet", "wifi", "other" or "ppp"
    bool virtual_ = false;
    std::optional<bool> cgnat;  // set on ppp_ips records only

    bool operator==(const IpRecord&) const = default;
};

// One network adapter as the system lists it.
struct Adapter {
    std::string name;         // friendly name; may be empty
    std::string description;  // may be empty
    int if_type = IF_OTHER;
    bool up = false;
    std::vector<std::string> ipv4;  // dotted decimal, in the system's order
};

struct IpScan {
    std::vector<IpRecord> ips;
    std::string error;  // why the adapter list could not be read; empty otherwise
};

// A private address (10/8, 172.16/12, 192.168/16) a phone on the same
// network can reach. Malformed text gives false.
bool is_lan_ip(std::string_view address);
// An address a carrier hands out internally (100.64/10 or private), which
// phones outside cannot reach.
bool is_cgnat(std::string_view address);
bool is_virtual(std::string_view description, std::string_view friendly_name);

// The usable records of the adapters in the order phones should try them:
// real adapters before virtual ones, then the address outgoing traffic
// leaves from (`route_ip`, "" when offline), then Wi-Fi and Ethernet before
// other kinds; each address once, from its best-placed record.
std::vector<IpRecord> ips_from_adapters(const std::vector<Adapter>& adapters, std::string_view route_ip);

// The `lan` channel's records.
IpScan local_ips();
// The `ppp` channel's records, each with `cgnat`.
IpScan ppp_ips();

}  // namespace zv_core
