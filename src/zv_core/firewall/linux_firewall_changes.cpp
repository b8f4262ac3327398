// The commands that open ports in a Linux firewall, how each gets its
// rights, and what their answers mean.
#include <cctype>

#include "zv_core/firewall/linux_firewall.hpp"

namespace zv_core {

namespace {

// Plans the commands that open TCP ports in firewalld or ufw, runs them through a CommandRunner
// given by the caller, and words the outcome. open_ports chooses by the kind of firewall found,
// open_commands lists the steps, and run_changes carries them out in order, stopping at the first
// that does not succeed. elevated_argv and elevated_result serve whoever starts the processes: one
// builds the command line, the other turns a finished process into an exit code, an error or a
// refusal.
constexpr std::string_view kRefused = "（沒有輸入管理員密碼）";
constexpr std::string_view kPermanent = "存進 firewalld 的永久設定";

// "在 ufw 開放 TCP 8765 失敗" but "存進 firewalld 的永久設定失敗": a number or a Latin
// word stands apart from the Chinese after it.
std::string followed_by(std::string_view what, std::string_view word) {
    // The cast matters because std::isalnum is undefined for negative values, and the bytes of a
    // Chinese character are negative where char is signed.
    const bool latin_end = !what.empty() && std::isalnum(static_cast<unsigned char>(what.back()));
    return std::string(what) + (latin_end ? " " : "") + std::string(word);
}

std::string seconds(std::chrono::milliseconds limit) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
}

}  // namespace

// Kinds other than firewalld and ufw give an empty list, which run_changes would report as
// success, so open_ports sorts those kinds out first.
std::vector<FwCommand> open_commands(FwKind kind, const std::vector<int>& ports, const FwTools& tools) {
    std::vector<FwCommand> commands;
    if (kind == FwKind::firewalld) {
        FwCommand now{{tools.firewall_cmd.string()}, fw_open_what(kind, ports, false)};
        for (const int port : ports) now.argv.push_back("--add-port=" + std::to_string(port) + "/tcp");
        // Copied before `now` is moved away, so both commands name the same ports. --permanent
        // goes in at index 1, right behind the program's path.
        FwCommand kept{now.argv, std::string(kPermanent)};
        kept.argv.insert(kept.argv.begin() + 1, "--permanent");
        commands.push_back(std::move(now));
        commands.push_back(std::move(kept));
    } else if (kind == FwKind::ufw) {
        // One command for each port, so a change can end with some ports open and others not;
        // run_changes names the ones that were done.
        for (const int port : ports)
            commands.push_back(
                {{tools.ufw.string(), "allow", std::to_string(port) + "/tcp"}, fw_open_what(kind, {port}, false)});
    }
    return commands;
}

std::vector<std::string> elevated_argv(const std::vector<std::string>& argv, bool root,
                                       const std::filesystem::path& pkexec) {
    if (root) return argv;
    std::vector<std::string> out{pkexec.string()};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

ElevatedRun elevated_result(const platform::ProcessRun& run, std::string_view program, bool through_pkexec,
                            std::chrono::milliseconds limit) {
    switch (run.outcome) {
        case platform::ProcessRun::Outcome::exited:
            // An empty result, with neither exit code nor error, is how a refusal is told apart.
            // Without pkexec, 126 and 127 stay ordinary exit codes.
            if (through_pkexec && (run.exit_code == 126 || run.exit_code == 127)) return {};
            return {run.exit_code, {}};
        case platform::ProcessRun::Outcome::timed_out:
            return {std::nullopt, std::string(program) + " 超過 " + seconds(limit) + " 秒沒有結束，已強制結束"};
        case platform::ProcessRun::Outcome::not_started:
            break;
    }
    return {std::nullopt, "無法啟動 " + std::string(program) + "：" + run.error};
}

FwResult run_changes(const std::vector<FwCommand>& commands, std::string_view what, const CommandRunner& run) {
    std::string done;
    for (const FwCommand& command : commands) {
        const ElevatedRun result = run(command.argv);
        if (result.error.empty() && result.exit_code == 0) {
            done += (done.empty() ? "已" : "，") + command.what;
            continue;
        }
        std::string failed;
        // The order of the tests matters: an error also comes without an exit code and would
        // otherwise read as a refusal.
        if (!result.error.empty())
            failed = followed_by(command.what, "失敗：") + result.error;
        else if (!result.exit_code)
            failed = (done.empty() ? std::string("已取消") : followed_by(command.what, "取消了")) + std::string(kRefused);
        else
            failed = followed_by(command.what, "失敗（結束碼 ") + std::to_string(*result.exit_code) + "）";
        // Steps already done are not undone, so the message lists them first. If 8765 opens in ufw
        // and 9000 is refused, it reads "已在 ufw 開放 TCP 8765，但在 ufw 開放 TCP 9000 取消了（沒有輸入管理員密碼）".
        return {false, done.empty() ? failed : done + "，但" + failed};
    }
    return {true, "已" + std::string(what)};
}

FwResult open_ports(const FwStatus& found, const std::vector<int>& ports, const FwTools& tools,
                    const CommandRunner& run) {
    const std::string what = fw_open_what(found.kind, ports, false);
    switch (found.kind) {
        case FwKind::firewalld:
        case FwKind::ufw:
            return run_changes(open_commands(found.kind, ports, tools), what, run);
        case FwKind::none:
            return {true, "沒有開著的防火牆，不用開放"};
        case FwKind::windows:
        case FwKind::unknown:
            break;
    }
    // The error kept from the status query explains the failure best; the general text stands in
    // when there is none.
    return {false, followed_by(what, "失敗：") + (found.error.empty() ? "不知道是哪一個防火牆" : found.error)};
}

}  // namespace zv_core
