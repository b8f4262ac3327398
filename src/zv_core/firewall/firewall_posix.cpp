// Linux leaf of the firewall: firewalld when it runs, else ufw when it is
// active, else no firewall at all. Queries run with the user's rights;
// changes run as root, directly when the program is root and behind pkexec
// otherwise. Every command is started by its full path, without a shell.
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "zv_core/firewall/linux_firewall.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kQueryLimit = 30s;
constexpr std::chrono::milliseconds kRootLimit = 60s;
// pkexec waits while its password dialog is open, and a person may take a
// while to answer it.
constexpr std::chrono::milliseconds kPromptLimit = 5min;
constexpr std::size_t kErrorChars = 200;

const std::filesystem::path kEnv = "/usr/bin/env";
const std::filesystem::path kUfwConf = "/etc/ufw/ufw.conf";

// Only the system's own folders: a firewall-cmd that comes first on the
// user's PATH could be anyone's.
std::filesystem::path find_tool(std::string_view name) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

FwTools system_tools() {
    return {find_tool("firewall-cmd"), find_tool("ufw"), find_tool("pkexec")};
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// A report that the program reads, in the C locale: ufw translates its
// words into the user's language.
platform::ProcessRun report(const std::filesystem::path& tool, std::vector<std::string> args) {
    args.insert(args.begin(), {"-u", "LANGUAGE", "LC_ALL=C", tool.string()});
    return platform::run_process(kEnv, args, kQueryLimit);
}

bool answered(const platform::ProcessRun& run) {
    return run.outcome == platform::ProcessRun::Outcome::exited && run.exit_code == 0;
}

std::string why(const platform::ProcessRun& run, std::string_view program) {
    if (run.outcome == platform::ProcessRun::Outcome::exited) {
        const std::string err = trimmed(utf8_sanitize(run.err));
        return err.empty() ? std::string(program) + " 結束碼 " + std::to_string(run.exit_code) : err;
    }
    return elevated_result(run, program, false, kQueryLimit).error;
}

FwStatus of_kind(FwKind kind) {
    FwStatus status;
    status.kind = kind;
    return status;
}

FwStatus failed(FwKind kind, std::string_view why) {
    FwStatus status = of_kind(kind);
    std::u32string chars = utf8_decode(why);
    if (chars.size() > kErrorChars) chars.resize(kErrorChars);
    status.error = utf8_encode(chars);
    return status;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool firewalld_runs(const FwTools& tools) {
    if (tools.firewall_cmd.empty()) return false;
    const platform::ProcessRun run = report(tools.firewall_cmd, {"--state"});
    return answered(run) && trimmed(run.out) == "running";
}

FwStatus ufw_answer(const FwTools& tools, bool root) {
    if (!root) {
        // ufw shows its rules to root alone; its settings file still says
        // whether it is switched on.
        if (!ufw_enabled(read_text(kUfwConf))) return of_kind(FwKind::none);
        return failed(FwKind::ufw, "ufw 開著，但只有管理員看得到它的規則");
    }
    const platform::ProcessRun run = report(tools.ufw, {"status", "verbose"});
    if (answered(run)) return ufw_status(run.out);
    return failed(FwKind::ufw, "查不到 ufw 的規則：" + why(run, "ufw"));
}

FwStatus query(const FwTools& tools, bool root) {
    FwStatus status;
    if (firewalld_runs(tools)) {
        const platform::ProcessRun run = report(tools.firewall_cmd, {"--list-all"});
        status = answered(run) ? firewalld_status(run.out)
                               : failed(FwKind::firewalld, "查不到 firewalld 的規則：" + why(run, "firewall-cmd"));
    } else if (!tools.ufw.empty()) {
        status = ufw_answer(tools, root);
    } else {
        status = of_kind(FwKind::none);
    }
    status.elevation = root ? Elevation::none : Elevation::polkit;
    return status;
}

ElevatedRun run_with_rights(const std::vector<std::string>& argv, bool root, const FwTools& tools) {
    if (!root && tools.pkexec.empty()) return {std::nullopt, "找不到 pkexec，無法取得管理員權限"};
    const std::vector<std::string> full = elevated_argv(argv, root, tools.pkexec);
    const std::chrono::milliseconds limit = root ? kRootLimit : kPromptLimit;
    const platform::ProcessRun run = platform::run_process(full.front(), {full.begin() + 1, full.end()}, limit);
    return elevated_result(run, std::filesystem::path(full.front()).filename().string(), !root, limit);
}

}  // namespace

FwStatus fw_status(const std::optional<std::filesystem::path>&) {
    return query(system_tools(), is_admin());
}

FwResult fw_open(int port, const std::optional<std::filesystem::path>&, bool, const Runner& runner,
                 const std::vector<int>& ports) {
    std::vector<int> all = ports;
    all.push_back(port);
    all = distinct_ports(std::move(all));
    const bool root = is_admin();
    const FwTools tools = system_tools();
    const CommandRunner run = [&](const std::vector<std::string>& argv) -> ElevatedRun {
        if (!runner) return run_with_rights(argv, root, tools);
        std::string line;
        for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
        return {runner(line), {}};
    };
    // A firewall's rule lets every address in, so a LAN opening and a WAN
    // opening are the same change.
    return open_ports(query(tools, root), all, tools, run);
}

FwResult fw_close(bool, const Runner&) {
    // An opening here is one rule for every address; there is no rule for
    // outside addresses alone that could be taken back.
    return {false, "這裡的防火牆開放不分區網和外網，沒有另外的外網規則可以關"};
}

FwStatus system_status(std::string error) {
    FwStatus status = failed(FwKind::unknown, error);
    status.elevation = Elevation::polkit;
    return status;
}

}  // namespace zv_core
