#pragma once
// The firewall row's state: the status the last query answered (none while
// one runs) and whether a change runs. Queries and changes run as
// background jobs and answer through the controller's queue; no firewall
// command (PowerShell, firewall-cmd, ufw) ever runs on the GUI thread.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <string>
#include <variant>

#include "zenvel/platform/ops.hpp"
#include "zv_core/firewall/firewall.hpp"

namespace zenvel {

// The answer of a firewall status query.
struct FwMsg {
    zv_core::FwStatus status;
};

// The result of a firewall change.
struct FwSetMsg {
    bool ok = false;
    std::string message;
};

using FwAnswer = std::variant<FwMsg, FwSetMsg>;

class FirewallPanel {
public:
    // Runs a job off the GUI thread; its answer comes back as a message.
    using Jobs = std::function<void(std::function<FwAnswer()> job)>;

    FirewallPanel(std::shared_ptr<Ops> ops, Jobs jobs);

    // Forgets the status and asks again.
    void query();
    void answered(zv_core::FwStatus status);

    // The ports an opening for a share on `port` covers: it, the ports of
    // the running shares of the same kind (`running`), and, since a LAN
    // opening replaces the whole group, the LAN ports open already.
    std::vector<int> ports_for(int port, bool wan, std::vector<int> running) const;
    // Starts an opening, or the closing of the outside rules; false, and
    // nothing starts, while a change runs.
    bool open(int port, bool wan, const std::vector<int>& ports);
    bool close_wan();
    // A change answered.
    void changed() { busy_ = false; }

    const std::optional<zv_core::FwStatus>& status() const { return status_; }
    bool busy() const { return busy_; }

private:
    std::shared_ptr<Ops> ops_;
    Jobs jobs_;
    std::optional<zv_core::FwStatus> status_;
    bool busy_ = false;
};

}  // namespace zenvel
