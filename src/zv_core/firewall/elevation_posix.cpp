// Elsewhere than Windows there is no UAC prompt and no Windows firewall to
// change, so the program never counts as elevated and an elevated run says
// plainly why it cannot happen, instead of pretending the user refused.
#include "zv_core/firewall/elevation.hpp"

namespace zv_core {

bool is_admin() {
    return false;
}

ElevatedRun run_elevated(const std::string&, std::chrono::milliseconds) {
    return {std::nullopt, "無法以系統管理員執行（這個系統沒有 UAC 提示）"};
}

}  // namespace zv_core
