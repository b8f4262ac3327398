#pragma once
// The firewall in front of the program's ports: a read-only status query,
// and opening or closing the ports. On Windows that is Windows Defender
// Firewall and the program's two rule groups, reached through PowerShell
// scripts, with changes behind the UAC prompt. On Linux it is firewalld or
// ufw, whichever runs, reached through their own commands, with changes
// behind polkit's password prompt. Every operation reports back as a value.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zv_core/firewall/elevation.hpp"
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

// Which firewall a query found.
enum class FwKind {
    windows,    // Windows Defender Firewall
    firewalld,  // Linux: firewalld runs
    ufw,        // Linux: ufw is active
    none,       // Linux: neither runs, so no firewall blocks a port
    unknown,    // Linux: the query failed before it could tell
};

// A Linux firewall's rule for incoming TCP from any IPv4 address to the
// ports first..last.
struct PortRule {
    int first = 0;
    int last = 0;
    bool allow = true;  // false: the firewall drops or rejects

    bool operator==(const PortRule&) const = default;
};

struct FwStatus {
    std::vector<std::string> ports;      // enabled LAN-group ports, decimal
    std::vector<std::string> wan_ports;  // enabled WAN-group ports, decimal
    int blocked = 0;                     // enabled inbound block rules of the executable
    std::vector<AppRule> app;
    std::string error;  // why the query failed (at most 200 characters); empty when it worked

    // Which firewall answered and how a change to it gets its rights; the
    // window words its rows by them.
    FwKind kind = FwKind::windows;
    Elevation elevation = Elevation::uac;
    // Linux: the rules for incoming TCP from anywhere, in the order the
    // firewall reads them, and whether a port that no rule names gets in.
    std::vector<PortRule> rules;
    bool open_by_default = false;
};

struct FwResult {
    bool ok = false;
    std::string message;
};

// Takes the place of the elevated run: gets the parameter string and gives
// the exit code, or no value when the user refused the rights (at the UAC
// prompt, or at polkit's password dialog).
using Runner = std::function<std::optional<int>(const std::string& params)>;

// The distinct ports, ascending.
std::vector<int> distinct_ports(std::vector<int> ports);

// Scripts. Every variable text goes in as a single-quoted literal.
std::string fw_check_script(const std::optional<std::filesystem::path>& exe);
std::string fw_open_script(const std::vector<int>& ports, const std::optional<std::filesystem::path>& exe,
                           bool wan = false);
std::string fw_close_script(bool wan = false);

// This system's firewall: Windows Defender Firewall through PowerShell on
// Windows, firewalld or ufw on Linux (there `exe` plays no part, and
// `runner`, when given, gets each command line that would run with
// administrator rights). The status works with normal user rights and is
// bounded by 30 s.
FwStatus fw_status(const std::optional<std::filesystem::path>& exe);
FwResult fw_open(int port, const std::optional<std::filesystem::path>& exe = std::nullopt, bool wan = false,
                 const Runner& runner = {}, const std::vector<int>& ports = {});
FwResult fw_close(bool wan = false, const Runner& runner = {});
// A status that knows only which system this is: what its firewall is taken
// to be before a query answers, and how a change asks for rights there.
FwStatus system_status(std::string error = {});
// The firewall's name as the window says it.
std::string fw_name(FwKind kind);
// What an opening does, in the words of the log: for Windows' rule groups
// "在防火牆開放 TCP 8765、8766（只限同網段）"; for a Linux firewall, whose
// rule lets every address in, "在 ufw 開放 TCP 8765、8766".
std::string fw_open_what(FwKind kind, const std::vector<int>& ports, bool wan);

// Windows Defender Firewall through PowerShell, which fw_status, fw_open and
// fw_close are on Windows. The query works with normal user rights.
FwStatus ps_fw_status(const std::optional<std::filesystem::path>& exe);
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
FwResult ps_fw_open(int port, const std::optional<std::filesystem::path>& exe = std::nullopt, bool wan = false,
                    const Runner& runner = {}, const std::vector<int>& ports = {});
FwResult ps_fw_close(bool wan = false, const Runner& runner = {});

// Linux: whether the firewall lets a phone at any address reach TCP `port`:
// the first rule that covers the port decides, else the default. With no
// firewall running every port gets in.
bool lets_in(const FwStatus& status, int port);

}  // namespace zv_core
