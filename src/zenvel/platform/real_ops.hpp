#pragma once
// The system operations over the core and this system's leaves.

#include <functional>

#include "zenvel/platform/ops.hpp"

namespace zenvel {

// The folder dialog belongs to the window that owns it; the shell hands it
// in already bound to its parent window.
using AskDirFn = std::function<std::string(const std::string& start)>;

class RealOps : public Ops {
public:
    explicit RealOps(AskDirFn ask_dir = {});

    std::vector<zv_core::IpRecord> local_ips() override;
    std::vector<zv_core::IpRecord> ppp_ips() override;
    zv_core::FwStatus fw_status() override;
    zv_core::FwResult fw_open(int port, bool wan, const std::vector<int>& ports) override;
    zv_core::FwResult fw_close(bool wan) override;
    std::string ask_dir(const std::string& start) override;
    std::optional<std::string> open_folder(const std::string& path) override;
    std::string host() override;

private:
    AskDirFn ask_dir_;
};

}  // namespace zenvel
