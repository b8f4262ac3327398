/*
 * Builds a share together with the server that serves its pool, and answers questions about its
 * state by combining its own fields with what the server reports.
 */
#include "zenvel/shares/share.hpp"

#include "zv_core/text/text.hpp"

namespace zenvel {

namespace {

// Captures the numbers by value, so the callback holds no pointer to the share. An empty handler
// yields an empty function, not a wrapper that would throw when called.
zv_core::EventFn sink(int sid, std::uint64_t serial, ShareEventFn on_event) {
    if (!on_event) return {};
    return [sid, serial, on_event = std::move(on_event)](const zv_core::ServerEvent& event) {
        on_event(sid, serial, event);
    };
}

}  // namespace

// The server is declared last, so it is built from finished members. It reads this->pool and
// this->token because the parameters of those names have already been moved from.
Share::Share(int sid, std::uint64_t serial, std::string pool, std::string token, std::string channel,
             bool allow_delete, int port, IpChoices ip, ShareEventFn on_event)
    : sid(sid),
      serial(serial),
      main(sid == 1),
      pool(std::move(pool)),
      token(std::move(token)),
      channel(std::move(channel)),
      allow_delete(allow_delete),
      port_pref(port),
      ip(std::move(ip)),
      server(zv_core::utf8_path(this->pool), this->token, allow_delete, sink(sid, serial, std::move(on_event))) {}

std::string Share::name() const {
    return "分享 " + std::to_string(sid);
}

std::string Share::device_of(const std::string& ip) const {
    for (const auto& [address, name] : devices)
        if (address == ip) return name;
    return "手機";
}

bool Share::running() const {
    return server.running();
}

// A deadline on a stopped share does not lock it.
bool Share::locked() const {
    return expire_at.has_value() && running();
}

bool Share::wan() const {
    return channel == "ppp";
}

int Share::port() const {
    return server.port() != 0 ? server.port() : port_pref;
}

}  // namespace zenvel
