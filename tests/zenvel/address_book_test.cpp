// The address lists per channel on their own: what counts as a change when
// the 5 s watch scans again, and which address a share keeps.
#include <gtest/gtest.h>

#include <stdexcept>

#include "zenvel/addresses/address_book.hpp"

namespace {

using zenvel::AddressBook;
using zv_core::IpRecord;

// The kind stays "wifi" even when the name says "Ethernet", so records made here differ in address
// and name alone.
IpRecord wifi(const std::string& ip, const std::string& name = "Wi-Fi") {
    return {ip, name, "wifi", false, std::nullopt};
}

// The scanner captures answer by reference, so assigning to answer decides what the next scan
// finds.
TEST(AddressBook, WhatCountsAsAChange) {
    AddressBook::IpList answer;
    int scans = 0;
    AddressBook book([&](const std::string&) {
        ++scans;
        return answer;
    });
    answer = {wifi("192.168.1.20"), wifi("10.0.0.5", "Ethernet")};
    EXPECT_TRUE(book.rescan_if_changed("lan")) << "a first scan is always news";
    EXPECT_EQ(book.list("lan"), answer);

    struct Case {
        const char* what;
        AddressBook::IpList scanned;
        bool change;
    };
    // Same address and adapter name as in the first scan, with only the kind and the virtual flag
    // altered.
    IpRecord reclassified = wifi("192.168.1.20");
    reclassified.kind = "ethernet";
    reclassified.virtual_ = true;
    const Case cases[] = {
        {"the same", {wifi("192.168.1.20"), wifi("10.0.0.5", "Ethernet")}, false},
        {"a new classification of the same adapter", {reclassified, wifi("10.0.0.5", "Ethernet")}, false},
        {"another order", {wifi("10.0.0.5", "Ethernet"), wifi("192.168.1.20")}, true},
        {"another adapter name", {wifi("10.0.0.5", "Ethernet 2"), wifi("192.168.1.20")}, true},
        {"an address gone", {wifi("192.168.1.20")}, true},
        {"nothing left", {}, true},
    };
    // The cases share one book and depend on their order: each is compared with the list the
    // previous ones left. "another adapter name" keeps the swapped order from the case before it,
    // so the name is the only difference.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = book.list("lan");
        answer = c.scanned;
        EXPECT_EQ(book.rescan_if_changed("lan"), c.change);
        // Only a change replaces the list the window shows.
        EXPECT_EQ(book.list("lan"), c.change ? c.scanned : before);
    }
    // Asking for a channel that was never scanned gives an empty list and does not count as a
    // scan.
    EXPECT_TRUE(book.list("ppp").empty());
    EXPECT_FALSE(book.scanned("ppp"));
}

// The scanner's exception must not leave rescan. The channel still counts as scanned, which tells
// "found nothing" from "not looked yet".
TEST(AddressBook, AFailingScanGivesAnEmptyList) {
    AddressBook book([](const std::string&) -> AddressBook::IpList { throw std::runtime_error("no adapters"); });
    EXPECT_TRUE(book.rescan("ppp").empty());
    EXPECT_TRUE(book.scanned("ppp"));
}

// The wanted address wins if it is listed, even in second place. An unlisted or empty one gives
// way to the first entry, and an empty list gives an empty string.
TEST(AddressBook, AShareKeepsItsAddressWhileItIsListed) {
    const AddressBook::IpList list{wifi("192.168.1.20"), wifi("10.0.0.5")};
    EXPECT_EQ(AddressBook::keep_or_first(list, "10.0.0.5"), "10.0.0.5");
    EXPECT_EQ(AddressBook::keep_or_first(list, "172.16.0.9"), "192.168.1.20");
    EXPECT_EQ(AddressBook::keep_or_first(list, ""), "192.168.1.20");
    EXPECT_EQ(AddressBook::keep_or_first({}, "10.0.0.5"), "");
}

}  // namespace
