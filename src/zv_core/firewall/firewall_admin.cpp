// Firewall changes, run with administrator rights.
#include <chrono>

#include "zv_core/firewall/elevation.hpp"
#include "zv_core/firewall/firewall.hpp"

namespace zv_core {

namespace {

// Runs the PowerShell scripts that open or close firewall ports and turns their outcome into an
// FwResult with a message for the user. ps_fw_open and ps_fw_close each pair a script with a
// phrase naming the change, and run_admin takes both down one of three routes: the caller's
// runner, a direct run when already elevated, or an elevated start. The routes meet in one
// optional exit code, where no value means the UAC prompt was declined.
constexpr std::chrono::seconds kAdminLimit{60};

}  // namespace

std::string fw_open_what(FwKind kind, const std::vector<int>& ports, bool wan) {
    std::string listed;
    for (const int port : ports) listed += (listed.empty() ? "" : "、") + std::to_string(port);
    switch (kind) {
        case FwKind::windows:
            return "在防火牆開放 TCP " + listed + (wan ? "（寬頻外網）" : "（只限同網段）");
        case FwKind::firewalld:
        case FwKind::ufw:
            return "在 " + fw_name(kind) + " 開放 TCP " + listed;
        case FwKind::none:
        case FwKind::unknown:
            break;
    }
    return "在防火牆開放 TCP " + listed;
}

FwResult run_admin(std::string_view script, std::string_view what, const Runner& runner) {
    const std::string params =
        "-NoProfile -NonInteractive -WindowStyle Hidden -ExecutionPolicy Bypass -EncodedCommand " +
        encoded_command(script);
    std::optional<int> code;
    if (runner) {
        code = runner(params);
    } else if (is_admin()) {
        // Already elevated: no prompt; -1 when PowerShell could not start or
        // ran too long.
        code = ps_run(script, kAdminLimit).exit_code;
    } else {
        const ElevatedRun run = run_elevated(params, kAdminLimit);
        // Checked before the exit code, so that a failed start is reported with its own reason and
        // not as a cancelled prompt.
        if (!run.error.empty()) return {false, std::string(what) + "失敗：" + run.error};
        code = run.exit_code;
    }
    if (!code) return {false, "已取消（UAC 沒有按「是」）"};
    if (*code == 0) return {true, "已" + std::string(what)};
    return {false, std::string(what) + "失敗（結束碼 " + std::to_string(*code) + "）"};
}

FwResult ps_fw_open(int port, const std::optional<std::filesystem::path>& exe, bool wan, const Runner& runner,
                 const std::vector<int>& ports) {
    // The script replaces the group's old rules, so `ports` must carry whatever is to stay open:
    // port 8765 with ports {9000, 8765} opens {8765, 9000}.
    std::vector<int> all = ports;
    all.push_back(port);
    all = distinct_ports(std::move(all));
    return run_admin(fw_open_script(all, exe, wan), fw_open_what(FwKind::windows, all, wan), runner);
}

FwResult ps_fw_close(bool wan, const Runner& runner) {
    const std::string what = std::string("關閉防火牆的") + (wan ? "寬頻外網" : "區網") + "開放";
    return run_admin(fw_close_script(wan), what, runner);
}

}  // namespace zv_core
