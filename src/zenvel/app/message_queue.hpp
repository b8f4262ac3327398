#pragma once
// The only way other threads reach the GUI thread: an unbounded FIFO of
// messages. Server event sinks, background jobs and the icon's callback each
// hold the queue by shared ownership, so a message posted after the
// controller stopped listening (or is gone) waits in a queue nobody drains.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "zenvel/firewall/firewall_panel.hpp"
#include "zenvel/view/tray_menu.hpp"
#include "zv_core/server/server_events.hpp"

namespace zenvel {

// A server event of one share. `serial` tells a share apart from a later one
// that was given the same number again after the first was closed.
struct EvMsg {
    int sid = 0;
    std::uint64_t serial = 0;
    zv_core::ServerEvent event;
};

// What the icon was asked for.
struct TrayMsg {
    TrayCommand command;
};

using Message = std::variant<EvMsg, FwMsg, FwSetMsg, TrayMsg>;

class MessageQueue {
public:
    void post(Message message);
    // The oldest message without waiting; no value when the queue is empty.
    std::optional<Message> take();

private:
    std::mutex mutex_;
    std::deque<Message> messages_;
};

}  // namespace zenvel
