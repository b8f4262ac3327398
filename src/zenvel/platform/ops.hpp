#pragma once
// Everything the controller asks of the operating system, behind one object,
// so the controller runs unchanged against a stand-in in tests. Firewall
// calls run on background threads, so an implementation must allow them from
// any thread; the other members are called on the GUI thread.

#include <optional>
#include <string>
#include <vector>

#include "zv_core/address/netif.hpp"
#include "zv_core/firewall/firewall.hpp"

namespace zenvel {

class Ops {
public:
    virtual ~Ops() = default;

    // The address lists of the two channels, best first. May throw; the
    // controller takes a failure as an empty list.
    virtual std::vector<zv_core::IpRecord> local_ips() = 0;
    virtual std::vector<zv_core::IpRecord> ppp_ips() = 0;

    virtual zv_core::FwStatus fw_status() = 0;
    virtual zv_core::FwResult fw_open(int port, bool wan = false, const std::vector<int>& ports = {}) = 0;
    virtual zv_core::FwResult fw_close(bool wan = false) = 0;

    // The folder the user chose, starting at `start`; empty text when cancelled.
    virtual std::string ask_dir(const std::string& start) = 0;
    // No value when the folder opened; otherwise the system's reason.
    virtual std::optional<std::string> open_folder(const std::string& path) = 0;

    // The address every share server binds.
    virtual std::string host() = 0;
};

}  // namespace zenvel
