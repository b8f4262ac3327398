#pragma once
// One share: a pool folder offered to phones under one address, with its own
// pass code, port, address channel, chosen addresses, devices and deadline,
// served by its own server.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zv_core/server/drop_server.hpp"

namespace zenvel {

// Called on server threads with the share's number and serial in front of
// the server's own event.
using ShareEventFn = std::function<void(int sid, std::uint64_t serial, const zv_core::ServerEvent& event)>;

// Channel ("lan", "ppp") to the chosen address; empty text for none.
using IpChoices = std::map<std::string, std::string>;

// A text a phone sent, whole, with the name of the phone that sent it.
struct ReceivedText {
    std::string device;
    std::string text;
};

class Share {
public:
    Share(int sid, std::uint64_t serial, std::string pool, std::string token, std::string channel,
          bool allow_delete, int port, IpChoices ip, ShareEventFn on_event);
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    const int sid;
    const std::uint64_t serial;  // unique for the run, unlike the number
    const bool main;             // share 1, whose settings persist
    std::string pool;
    std::string token;
    std::string channel;
    bool allow_delete;
    const int port_pref;
    IpChoices ip;
    // Client address and device name, in order of first visit.
    std::vector<std::pair<std::string, std::string>> devices;
    std::string wan_seen;
    // The latest text a phone sent while the share ran.
    std::optional<ReceivedText> latest_text;
    std::optional<double> expire_at;
    zv_core::DropServer server;

    std::string name() const;
    // The name a phone came in with; "手機" for one that gave none.
    std::string device_of(const std::string& ip) const;
    bool running() const;
    bool locked() const;
    bool wan() const;
    // The port bound last, or the preferred port when the server never ran.
    int port() const;
};

}  // namespace zenvel
