// Windows leaf of the firewall: Windows Defender Firewall, always there,
// through PowerShell, with changes behind the UAC prompt.
#include "zv_core/firewall/firewall.hpp"

namespace zv_core {

FwStatus fw_status(const std::optional<std::filesystem::path>& exe) {
    return ps_fw_status(exe);
}

FwResult fw_open(int port, const std::optional<std::filesystem::path>& exe, bool wan, const Runner& runner,
                 const std::vector<int>& ports) {
    return ps_fw_open(port, exe, wan, runner, ports);
}

FwResult fw_close(bool wan, const Runner& runner) {
    return ps_fw_close(wan, runner);
}

FwStatus system_status(std::string error) {
    FwStatus status;  // Windows' own firewall and its UAC prompt
    status.error = std::move(error);
    return status;
}

}  // namespace zv_core
