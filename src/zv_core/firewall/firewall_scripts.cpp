// The firewall's PowerShell scripts, each one line.
#include <algorithm>
#include <array>

#include "zv_core/firewall/firewall.hpp"
#include "zv_core/text/text.hpp"

namespace zv_core {

namespace {

// PowerShell reads the apostrophe and the typographic single quotes
// U+2018, U+2019, U+201A and U+201B alike as quote marks, so each is doubled
// and the literal always ends where the text ends.
std::string ps_str(std::string_view text) {
    static constexpr std::array<std::string_view, 5> kQuotes = {"'", "\u2018", "\u2019", "\u201A", "\u201B"};
    std::string out = "'";
    while (!text.empty()) {
        const auto quote = std::find_if(kQuotes.begin(), kQuotes.end(),
                                        [&](std::string_view q) { return text.starts_with(q); });
        // Text that is no quote mark is copied one byte at a time. This keeps multi-byte
        // characters whole, since their bytes go out in order and a UTF-8 continuation byte can't
        // start a match. A quote mark is taken at its full length and written twice: it's becomes
        // 'it''s'.
        const std::size_t n = quote == kQuotes.end() ? 1 : quote->size();
        out.append(text.substr(0, n));
        if (quote != kQuotes.end()) out.append(*quote);
        text.remove_prefix(n);
    }
    out.push_back('\'');
    return out;
}

// The group is how the check, open and close scripts find the rules made here, so each of them
// takes it from this one function. LAN and WAN rules sit in separate groups and can be replaced or
// removed apart from each other.
std::string group_of(bool wan) {
    return ps_str(wan ? FW_GROUP_WAN : FW_GROUP);
}

std::string display_name(int port, bool wan) {
    return "Zenvel（TCP " + std::to_string(port) + (wan ? "，寬頻外網）" : "，只限同網段）");
}

std::string enabled_ports(std::string_view variable, bool wan) {
    // The @( ) keeps the result an array even when no rule matches, and the inner loop flattens a
    // rule with several ports into single strings.
    return "$" + std::string(variable) + "=@(Get-NetFirewallRule -Group " + group_of(wan) +
           " -ErrorAction SilentlyContinue | Where-Object { $_.Enabled -eq 'True' } | Get-NetFirewallPortFilter | "
           "ForEach-Object { $_.LocalPort | ForEach-Object { [string]$_ } }); ";
}

// The text ends in an open pipe, so the caller must append the next stage.
std::string program_filter(const std::filesystem::path& exe) {
    return "Get-NetFirewallApplicationFilter -Program " + ps_str(path_utf8(exe)) +
           " -ErrorAction SilentlyContinue | Get-NetFirewallRule | ";
}

}  // namespace

std::vector<int> distinct_ports(std::vector<int> ports) {
    // std::unique drops only neighbouring duplicates, so the sort has to come first: {9000, 8765,
    // 9000} becomes {8765, 9000}.
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

std::string fw_check_script(const std::optional<std::filesystem::path>& exe) {
    // The encoding is set before anything is written, because the answer is decoded as UTF-8. The
    // keys of the final JSON are the ones status_from_run looks up.
    std::string s = "[Console]::OutputEncoding=[Text.Encoding]::UTF8; ";
    s += enabled_ports("ports", false);
    s += enabled_ports("wan", true);
    if (exe) {
        s += "$blk=@(" + program_filter(*exe) +
             "Where-Object { $_.Direction -eq 'Inbound' -and $_.Action -eq 'Block' -and $_.Enabled -eq 'True' })"
             ".Count; ";
        s += "$alw=@(" + program_filter(*exe) +
             "Where-Object { $_.Direction -eq 'Inbound' -and $_.Action -eq 'Allow' -and $_.Enabled -eq 'True' } | "
             "ForEach-Object { $pf=$_ | Get-NetFirewallPortFilter; $af=$_ | Get-NetFirewallAddressFilter; "
             "@{p=(@($pf.LocalPort) -join ','); r=(@($af.RemoteAddress) -join ','); t=[string]$pf.Protocol} }); ";
    } else {
        // The closing line reads both variables, so they need a value without an executable too.
        s += "$blk=0; $alw=@(); ";
    }
    s += "ConvertTo-Json -Compress -Depth 4 @{ports=$ports; wan=$wan; blocked=$blk; app=$alw}";
    return s;
}

std::string fw_open_script(const std::vector<int>& ports, const std::optional<std::filesystem::path>& exe,
                           bool wan) {
    // The group's old rules go first, so afterwards it holds exactly these
    // ports; the executable's block rules (left by a cancelled Windows
    // prompt) go too, enabled or not, as they would win over any allow rule.
    std::string s = "try { Get-NetFirewallRule -Group " + group_of(wan) +
                    " -ErrorAction SilentlyContinue | Remove-NetFirewallRule -ErrorAction SilentlyContinue; ";
    if (exe)
        s += program_filter(*exe) +
             "Where-Object { $_.Direction -eq 'Inbound' -and $_.Action -eq 'Block' } | "
             "Remove-NetFirewallRule -ErrorAction SilentlyContinue; ";
    // -ErrorAction Stop turns a failed rule into an exception, which the catch reports as exit
    // code 1. The removals above stay silent, so an empty group does not end the script early.
    for (const int port : distinct_ports(ports))
        s += "New-NetFirewallRule -DisplayName " + ps_str(display_name(port, wan)) + " -Group " + group_of(wan) +
             " -Direction Inbound -Action Allow -Protocol TCP -LocalPort " + std::to_string(port) +
             " -RemoteAddress " + (wan ? "Any" : "LocalSubnet") + " -Profile Any -ErrorAction Stop | Out-Null; ";
    s += "exit 0 } catch { exit 1 }";
    return s;
}

std::string fw_close_script(bool wan) {
    // An empty group passes nothing down the pipe and still exits with 0, so closing twice
    // succeeds. Only the lookup is silent: a rule that can't be removed stops the script with 1.
    return "try { Get-NetFirewallRule -Group " + group_of(wan) +
           " -ErrorAction SilentlyContinue | Remove-NetFirewallRule -ErrorAction Stop; exit 0 } catch { exit 1 }";
}

}  // namespace zv_core
