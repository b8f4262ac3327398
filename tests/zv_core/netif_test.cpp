// Address rules and the ordering of the PC's addresses, over adapter lists
// made up for each case, and one real scan of this machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zv_core/address/netif.hpp"

namespace {

using zv_core::Adapter;
using zv_core::IF_ETHERNET;
using zv_core::IF_LOOPBACK;
using zv_core::IF_OTHER;
using zv_core::IF_PPP;
using zv_core::IF_WIFI;
using zv_core::IpRecord;

// Both rules judge the first two parts of the address, and both of these must be numbers:
// "192.168" passes, while "10" and "10.x.0.1" do not. The rows sit on both sides of each range's
// edge.
TEST(NetifAddressRules, PrivateLanAndCarrierInternalAddresses) {
    const struct {
        const char* ip;
        // True for 10.*, 172.16 to 172.31 and 192.168. Link-local 169.254 and loopback are not LAN
        // addresses here.
        bool lan;
        bool cgnat;
    } cases[] = {
        {"192.168.1.5", true, true},      {"10.0.0.2", true, true},        {"172.20.1.1", true, true},
        {"10.1.1.1", true, true},         {"172.16.0.1", true, true},      {"172.31.255.255", true, true},
        {"169.254.3.3", false, false},    {"36.225.22.124", false, false}, {"127.0.0.1", false, false},
        {"172.15.0.1", false, false},     {"172.32.0.1", false, false},    {"192.169.0.1", false, false},
        {"100.64.0.1", false, true},      {"100.127.9.9", false, true},    {"100.63.255.255", false, false},
        {"100.128.0.1", false, false},    {"118.166.1.1", false, false},   {"", false, false},
        {"10", false, false},             {"lan", false, false},           {"10.x.0.1", false, false},
        {"x.168.0.1", false, false},      {"192.168", true, true},         {"-10.0.0.1", false, false},
        {"10.0.0.1.junk", true, true},  // parts after the second are not looked at
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        EXPECT_EQ(zv_core::is_lan_ip(c.ip), c.lan);
        EXPECT_EQ(zv_core::is_cgnat(c.ip), c.cgnat);
    }
}

// A match in either text is enough, whatever the case of its letters: "Tailscale" is found with an
// empty description, "Tap adapter" with an empty name. Two empty texts count as real.
TEST(NetifAddressRules, VirtualAdaptersByDescriptionOrName) {
    const struct {
        const char* description;
        const char* name;
        bool is_virtual;
    } cases[] = {
        {"Hyper-V Virtual Ethernet Adapter", "Ethernet 3", true},
        {"Microsoft Hyper-V Network Adapter", "vEthernet (Default Switch)", true},
        {"TAP-Windows Adapter V9", "Ethernet 2", true},
        {"Tap adapter", "", true},
        {"Intel(R) Wi-Fi 6 AX201 160MHz", "Wi-Fi", false},
        {"Realtek PCIe GbE Family Controller", "Laptop LAN", false},  // "laptop" is not "tap "
        {"", "", false},
        {"WireGuard Tunnel", "wg0", true},
        {"", "Tailscale", true},
        {"Bluetooth Device (Personal Area Network)", "Bluetooth", true},
        {"veth", "docker0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " / " + c.name);
        EXPECT_EQ(zv_core::is_virtual(c.description, c.name), c.is_virtual);
    }
}

// An expected record for an adapter that is not broadband. The last field, cgnat, stays unset, as
// ips_from_adapters leaves it even for broadband records.
IpRecord lan(const char* ip, const char* name, const char* kind, bool is_virtual = false) {
    return {ip, name, kind, is_virtual, std::nullopt};
}

// The sort keys, strongest first, are real before virtual, the route's address, then Wi-Fi and
// Ethernet before the other kinds. Ties keep the order the system gave.
TEST(NetifOrder, RealBeforeVirtualThenTheRouteThenWifiAndEthernetEachAddressOnce) {
    const Adapter wifi{"Wi-Fi", "Intel(R) Wi-Fi 6 AX201", IF_WIFI, true, {"192.168.1.20"}};
    // Its address is a valid LAN address, so only the virtual mark pushes it back, even when it
    // carries the route.
    const Adapter vswitch{"vEthernet (Default Switch)", "Hyper-V Virtual Ethernet Adapter", IF_ETHERNET, true,
                          {"172.20.0.1"}};
    const Adapter other{"USB LAN", "Some Dongle", IF_OTHER, true, {"10.0.0.7"}};
    // Two addresses on one adapter give two records with the same name, in the adapter's order.
    // Ethernet and Wi-Fi rank alike: the offline case lists this adapter before wifi, so it stays
    // ahead.
    const Adapter ethernet{"Ethernet", "Realtek PCIe GbE", IF_ETHERNET, true, {"10.0.0.8", "192.168.5.2"}};
    const struct {
        const char* label;
        std::vector<Adapter> adapters;
        const char* route;
        std::vector<IpRecord> expected;
    } cases[] = {
        {"the route's Wi-Fi first, the virtual switch last",
         {vswitch, wifi},
         "192.168.1.20",
         {lan("192.168.1.20", "Wi-Fi", "wifi"), lan("172.20.0.1", "vEthernet (Default Switch)", "ethernet", true)}},
        {"virtual last even when it carries the route",
         {vswitch, wifi},
         "172.20.0.1",
         {lan("192.168.1.20", "Wi-Fi", "wifi"), lan("172.20.0.1", "vEthernet (Default Switch)", "ethernet", true)}},
        {"the route first among real ones, even of kind other",
         {wifi, other},
         "10.0.0.7",
         {lan("10.0.0.7", "USB LAN", "other"), lan("192.168.1.20", "Wi-Fi", "wifi")}},
        {"offline: Wi-Fi and Ethernet before other kinds, otherwise the system's order",
         {other, ethernet, wifi},
         "",
         {lan("10.0.0.8", "Ethernet", "ethernet"), lan("192.168.5.2", "Ethernet", "ethernet"),
          lan("192.168.1.20", "Wi-Fi", "wifi"), lan("10.0.0.7", "USB LAN", "other")}},
        {"one address on two adapters: the better-placed record stays",
         {Adapter{"Bridge", "virtual bridge", IF_ETHERNET, true, {"192.168.1.20"}}, wifi},
         "",
         {lan("192.168.1.20", "Wi-Fi", "wifi")}},
        {"one address twice on one kind keeps the system's first",
         {Adapter{"First", "", IF_ETHERNET, true, {"10.1.1.1"}}, Adapter{"Second", "", IF_ETHERNET, true, {"10.1.1.1"}}},
         "",
         {lan("10.1.1.1", "First", "ethernet")}},
        {"down adapters, loopback and unusable LAN addresses give nothing",
         {Adapter{"Ethernet", "", IF_ETHERNET, false, {"192.168.1.30"}},
          Adapter{"Loopback Pseudo-Interface 1", "", IF_LOOPBACK, true, {"127.0.0.1", "10.9.9.9"}},
          Adapter{"Ethernet 2", "", IF_ETHERNET, true, {"36.225.22.124", "169.254.3.3", "100.64.0.1"}}},
         "36.225.22.124",
         {}},
        {"broadband records: never virtual, sorted as a kind of their own",
         {Adapter{"HiNet", "WAN Miniport (PPPOE)", IF_PPP, true, {"118.166.10.20", "169.254.1.1", "0.0.0.1", "127.0.0.2"}},
          Adapter{"CGNAT dial-up", "", IF_PPP, true, {"100.70.1.2", "10.64.0.3"}},
          Adapter{"Down dial-up", "", IF_PPP, false, {"118.166.10.21"}}, wifi},
         "118.166.10.20",
         {IpRecord{"118.166.10.20", "HiNet", "ppp", false, std::nullopt}, lan("192.168.1.20", "Wi-Fi", "wifi"),
          IpRecord{"100.70.1.2", "CGNAT dial-up", "ppp", false, std::nullopt},
          IpRecord{"10.64.0.3", "CGNAT dial-up", "ppp", false, std::nullopt}}},
        {"no adapters at all", {}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(zv_core::ips_from_adapters(c.adapters, c.route), c.expected);
    }
}

// What a machine has differs, so only rules that hold for every record are checked. Either list
// may be empty, and its loop then checks nothing.
TEST(NetifScan, ThisMachinesListsFollowTheirChannelsRules) {
    const zv_core::IpScan lan_scan = zv_core::local_ips();
    // An empty error is required even when no address was found; finding none is not a failure.
    EXPECT_EQ(lan_scan.error, "");
    for (const IpRecord& r : lan_scan.ips) {
        SCOPED_TRACE(r.ip + " " + r.name);
        EXPECT_TRUE(zv_core::is_lan_ip(r.ip));
        EXPECT_NE(r.kind, "ppp");
        // Unset, not false: the LAN scan leaves the question unanswered, while the broadband scan
        // below must answer it for each record.
        EXPECT_FALSE(r.cgnat.has_value());
    }
    const zv_core::IpScan ppp_scan = zv_core::ppp_ips();
    EXPECT_EQ(ppp_scan.error, "");
    for (const IpRecord& r : ppp_scan.ips) {
        SCOPED_TRACE(r.ip + " " + r.name);
        EXPECT_EQ(r.kind, "ppp");
        EXPECT_FALSE(r.virtual_);
        // Must stop on failure, because the value is dereferenced on the next line.
        ASSERT_TRUE(r.cgnat.has_value());
        EXPECT_EQ(*r.cgnat, zv_core::is_cgnat(r.ip));
    }
}

}  // namespace
