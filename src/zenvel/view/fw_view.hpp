#pragma once
// The firewall rows as a function of what is known: the status, whether a
// change runs, and the current share; and the panel's other words, the log
// lines of a change and the question before a WAN opening. Until a query
// answers, the words are this system's (zv_core::system_status).

#include <optional>
#include <string>
#include <vector>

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

// The log line when an opening of `ports` starts, and when the closing of
// the WAN opening starts.
std::string fw_open_line(const zv_core::FwStatus* status, const std::vector<int>& ports, bool wan);
std::string fw_close_line(const zv_core::FwStatus* status);
// The question before a WAN opening of `port`.
std::string fw_wan_question(const zv_core::FwStatus* status, int port);

}  // namespace zenvel
