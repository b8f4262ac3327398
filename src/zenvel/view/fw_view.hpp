#pragma once
// The firewall rows as a function of what is known: the status, whether a
// change runs, and the current share.

#include <optional>
#include <string>

#include "zenvel/view/view.hpp"
#include "zv_core/firewall/firewall.hpp"

namespace zenvel {

struct FwFacts {
    bool busy = false;
    const zv_core::FwStatus* status = nullptr;  // none while a query runs
    bool wan = false;                           // the current share's channel is "ppp"
    int port = 0;                               // the current share's port
    std::string wan_seen;                       // the current share's last outside visitor
    bool wan_share_running = false;             // some running share uses "ppp"
};

FwView make_fw_view(const FwFacts& facts);

}  // namespace zenvel
