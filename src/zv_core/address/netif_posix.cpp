// Linux leaf of the adapter list: getifaddrs for the addresses, sysfs for
// what Windows reports per adapter (interface type, driver, whether the
// device is virtual, whether it is up).
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "zv_core/address/netif_leaf.hpp"

namespace zv_core::platform {

namespace {

namespace fs = std::filesystem;

// ARPHRD_* numbers in /sys/class/net/<if>/type.
constexpr int kArpEther = 1;
constexpr int kArpPpp = 512;
constexpr int kArpLoopback = 772;

std::string first_line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

int interface_type(const fs::path& sys, unsigned flags) {
    const std::string type = first_line(sys / "type");
    if (type.empty()) return (flags & IFF_LOOPBACK) ? IF_LOOPBACK : IF_OTHER;
    switch (std::atoi(type.c_str())) {
        case kArpEther: {
            std::error_code ignored;
            const bool wireless = fs::exists(sys / "wireless", ignored) || fs::exists(sys / "phy80211", ignored);
            return wireless ? IF_WIFI : IF_ETHERNET;
        }
        case kArpPpp: return IF_PPP;
        case kArpLoopback: return IF_LOOPBACK;
        default: return IF_OTHER;
    }
}

// The driver's name, with "virtual" added for software devices (bridges,
// veth pairs, tunnels), which live under /sys/devices/virtual.
std::string description(const fs::path& sys) {
    std::error_code ec;
    std::string out = fs::read_symlink(sys / "device" / "driver", ec).filename().string();
    const std::string device = fs::canonical(sys, ec).string();
    if (!ec && device.starts_with("/sys/devices/virtual/")) out += out.empty() ? "virtual" : " virtual";
    return out;
}

Adapter describe(const std::string& name, unsigned flags) {
    const fs::path sys = fs::path("/sys/class/net") / name;
    Adapter a;
    a.name = name;
    a.description = description(sys);
    a.if_type = interface_type(sys, flags);
    a.up = first_line(sys / "operstate") == "up" || ((flags & IFF_UP) && (flags & IFF_RUNNING));
    return a;
}

}  // namespace

AdapterList list_adapters() {
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0) return {{}, "getifaddrs 錯誤 " + std::to_string(errno)};
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owned(raw, &::freeifaddrs);

    AdapterList list;
    for (const ifaddrs* entry = raw; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) continue;
        // An old-style alias label ("eth0:1") is an address of its device.
        std::string name = entry->ifa_name;
        name = name.substr(0, name.find(':'));
        auto it = std::find_if(list.adapters.begin(), list.adapters.end(),
                               [&](const Adapter& a) { return a.name == name; });
        if (it == list.adapters.end()) it = list.adapters.insert(list.adapters.end(), describe(name, entry->ifa_flags));
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) it->ipv4.emplace_back(text);
    }
    return list;
}

}  // namespace zv_core::platform
