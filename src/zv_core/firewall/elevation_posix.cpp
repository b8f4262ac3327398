// POSIX leaf of elevation. Root has every right. The PowerShell parameter
// string that Windows elevates has nothing to run here; Linux firewall
// changes go through pkexec instead (linux_firewall.hpp).
#include <unistd.h>

#include "zv_core/firewall/elevation.hpp"

namespace zv_core {

bool is_admin() {
    return ::geteuid() == 0;
}

ElevatedRun run_elevated(const std::string&, std::chrono::milliseconds) {
    return {std::nullopt, "無法以系統管理員執行（這個系統沒有 Windows PowerShell）"};
}

}  // namespace zv_core
