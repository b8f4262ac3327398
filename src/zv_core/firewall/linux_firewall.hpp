#pragma once
// The firewalls of Linux desktops, firewalld and ufw, each through its own
// command run without a shell. Reading their reports into a status record
// and choosing the commands of a change are pure and live here;
// firewall_posix.cpp finds the commands, runs them and decides which
// firewall runs.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zv_core/firewall/elevation.hpp"
#include "zv_core/firewall/firewall.hpp"
#include "zv_core/firewall/process.hpp"

namespace zv_core {

struct FwTools {
    std::filesystem::path firewall_cmd;
    std::filesystem::path ufw;
    std::filesystem::path pkexec;
};

// `firewall-cmd --list-all`: the default zone, which takes every interface
// that no other zone claims and which `--add-port` changes.
FwStatus firewalld_status(std::string_view list_all);
// `ufw status verbose`; an inactive ufw blocks nothing (kind none).
FwStatus ufw_status(std::string_view status_verbose);
// ufw.conf: whether ufw is switched on. Only root may read its rules.
bool ufw_enabled(std::string_view conf);

// One command of a change and what it does, in the words of the log.
struct FwCommand {
    std::vector<std::string> argv;
    std::string what;

    bool operator==(const FwCommand&) const = default;
};

// The commands that let TCP `ports` in from anywhere. firewalld forgets a
// change at its next restart unless the permanent configuration has it too;
// ufw keeps every rule it adds.
std::vector<FwCommand> open_commands(FwKind kind, const std::vector<int>& ports, const FwTools& tools);

// A change command as it is started: itself when the program runs as root,
// else behind pkexec, which asks for an administrator's password.
std::vector<std::string> elevated_argv(const std::vector<std::string>& argv, bool root,
                                       const std::filesystem::path& pkexec);
// What a finished run of a change command means. pkexec answers 126 when
// the user dismissed its dialog and 127 when the rights were not given:
// both are a refusal, like a No at Windows' UAC prompt.
ElevatedRun elevated_result(const platform::ProcessRun& run, std::string_view program, bool through_pkexec,
                            std::chrono::milliseconds limit);

// Runs one change command with administrator rights.
using CommandRunner = std::function<ElevatedRun(const std::vector<std::string>& argv)>;
// Runs the commands in order until one does not succeed, and says what came
// of it; `what` names the whole change.
FwResult run_changes(const std::vector<FwCommand>& commands, std::string_view what, const CommandRunner& run);
// Opens TCP `ports` in the firewall that `found` names.
FwResult open_ports(const FwStatus& found, const std::vector<int>& ports, const FwTools& tools,
                    const CommandRunner& run);

}  // namespace zv_core
