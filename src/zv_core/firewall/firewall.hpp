#pragma once
// Windows Defender Firewall for the program's ports: a read-only status
// query, and opening or closing one of the program's two rule groups. All
// of it runs as PowerShell scripts; changes need administrator rights and
// go through the UAC prompt. Every operation reports back as a value.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zv_core/firewall/powershell.hpp"

namespace zv_core {

inline constexpr std::string_view FW_GROUP = "OsterlinZenvel";         // LAN rules: local subnet only
inline constexpr std::string_view FW_GROUP_WAN = "OsterlinZenvelWan";  // WAN rules: any remote address

// One enabled inbound allow rule of the program's executable.
struct AppRule {
    std::string p;  // local ports joined with ",", e.g. "Any" or "8000,8765"
    std::string r;  // remote addresses joined with ",", e.g. "Any" or "LocalSubnet"
    std::string t;  // protocol, e.g. "TCP", "UDP" or "Any"

    bool operator==(const AppRule&) const = default;
};

struct FwStatus {
    std::vector<std::string> ports;      // enabled LAN-group ports, decimal
    std::vector<std::string> wan_ports;  // enabled WAN-group ports, decimal
    int blocked = 0;                     // enabled inbound block rules of the executable
    std::vector<AppRule> app;
    std::string error;  // why the query failed (at most 200 characters); empty when it worked
};

struct FwResult {
    bool ok = false;
    std::string message;
};

// Takes the place of the elevated run: gets the parameter string and gives
// the exit code, or no value for a refused UAC prompt.
using Runner = std::function<std::optional<int>(const std::string& params)>;

// The distinct ports, ascending.
std::vector<int> distinct_ports(std::vector<int> ports);

// Scripts. Every variable text goes in as a single-quoted literal.
std::string fw_check_script(const std::optional<std::filesystem::path>& exe);
std::string fw_open_script(const std::vector<int>& ports, const std::optional<std::filesystem::path>& exe,
                           bool wan = false);
std::string fw_close_script(bool wan = false);

// Works with normal user rights; bounded by 30 s.
FwStatus fw_status(const std::optional<std::filesystem::path>& exe);
// The status record of one run of the status script.
FwStatus status_from_run(const PsResult& run);
// Whether an allow rule of the executable admits TCP `port` (from anywhere
// when `wan`). An empty record allows nothing.
bool app_allows(const FwStatus& status, int port, bool wan = false);

// Runs a script with administrator rights: through `runner` when given,
// directly when already elevated, else behind the UAC prompt.
FwResult run_admin(std::string_view script, std::string_view what, const Runner& runner = {});
// Opens `port` and `ports` in the LAN or WAN group, after removing that
// group's old rules and every inbound block rule of the executable.
FwResult fw_open(int port, const std::optional<std::filesystem::path>& exe = std::nullopt, bool wan = false,
                 const Runner& runner = {}, const std::vector<int>& ports = {});
FwResult fw_close(bool wan = false, const Runner& runner = {});

}  // namespace zv_core
