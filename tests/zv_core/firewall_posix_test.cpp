// Linux firewalls read from their own reports and changed through their own
// commands: tables of what firewall-cmd and ufw really print, the commands
// an opening runs, how each gets its rights, and what their answers mean.
// The live tests (tests/zenvel/firewall_live_*) run the real programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zv_core/firewall/linux_firewall.hpp"

namespace {

using zv_core::ElevatedRun;
using zv_core::FwKind;
using zv_core::FwStatus;
using zv_core::PortRule;
using zv_core::platform::ProcessRun;

// Checks the Linux side of the firewall code as text in and values out. Reports go through
// firewalld_status or ufw_status into an FwStatus, whose rules and default lets_in then uses to
// answer for one port. For changes, open_commands turns a firewall kind into command lines,
// elevated_argv adds pkexec where needed, and elevated_result reads how the process ended.
// open_ports ties these steps to a message and is driven here by a fake runner that replays
// prepared answers.
struct Expected {
    FwKind kind;
    std::vector<PortRule> rules;
    bool open_by_default = false;
    std::string error;
};

// Rules are compared as an ordered list, so a parser that finds the right rules in another order
// fails too.
void expect_status(const FwStatus& got, const Expected& want) {
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.rules, want.rules);
    EXPECT_EQ(got.open_by_default, want.open_by_default);
    EXPECT_EQ(got.error, want.error);
    EXPECT_TRUE(got.ports.empty() && got.wan_ports.empty() && got.app.empty()) << "the Windows fields stay empty";
}

// Only 8765 and 9000-9100 may survive from the ports line. 53 is UDP, 0 and 70000 lie outside 1 to
// 65535, and 9200-9100 runs backwards. Port 8766 appears only in the rich rule, so finding it in
// the result would mean the parser read beyond the ports line.
constexpr char kPublicZone[] = R"(public (active)
  target: default
  icmp-block-inversion: no
  interfaces: eth0
  sources: 
  services: dhcpv6-client ssh
  ports: 8765/tcp 9000-9100/tcp 53/udp 0/tcp 70000/tcp 9200-9100/tcp
  protocols: 
  forward: yes
  masquerade: no
  forward-ports: 
  source-ports: 
  icmp-blocks: 
  rich rules: 
	rule family="ipv6" source address="fe80::1" port port="8766" protocol="tcp" accept
)";

// A zone counts as open by default in two ways: its target is ACCEPT, or its protocols include
// tcp. A DROP target does not cancel a listed port, so 8765 stays allowed there. Text that is no
// zone still yields the kind firewalld, with an error and no rules, so it cannot be mistaken for
// having no firewall.
TEST(FirewalldReport, TheDefaultZonesTcpPortsAndWhetherItTakesEverything) {
    const struct {
        const char* label;
        std::string report;
        Expected expected;
    } cases[] = {
        {"ports of the zone; UDP, impossible ports and rich rules left out", kPublicZone,
         {FwKind::firewalld, {{8765, 8765, true}, {9000, 9100, true}}, false, ""}},
        {"a zone that accepts everything", "trusted\n  target: ACCEPT\n  ports: \n  protocols: \n",
         {FwKind::firewalld, {}, true, ""}},
        {"a zone that lets the whole TCP protocol in", "home\n  target: default\n  ports: \n  protocols: icmp tcp\n",
         {FwKind::firewalld, {}, true, ""}},
        {"a dropping zone", "drop (active)\n  target: DROP\n  ports: 8765/tcp\n",
         {FwKind::firewalld, {{8765, 8765, true}}, false, ""}},
        {"an answer that is no zone", "Error: INVALID_ZONE: nope\n",
         {FwKind::firewalld, {}, false, "看不懂 firewalld 的回答"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expect_status(zv_core::firewalld_status(c.report), c.expected);
    }
}

// What `ufw status verbose` printed here after the rules in its comments.
constexpr char kUfwActive[] = R"(Status: active
Logging: on (low)
Default: deny (incoming), allow (outgoing), disabled (routed)
New profiles: skip

To                         Action      From
--                         ------      ----
8765/tcp                   ALLOW IN    Anywhere                  
8000:8100/tcp              ALLOW IN    Anywhere                  
Anywhere                   ALLOW IN    192.168.1.0/24            
9000/tcp                   DENY IN     Anywhere                  
80,443/tcp                 ALLOW IN    Anywhere                  
22/tcp                     LIMIT IN    Anywhere                  
7000/tcp on lo             ALLOW IN    Anywhere                  
53                         ALLOW IN    Anywhere                  
5000/tcp                   ALLOW IN    10.0.0.0/8                 # mine
192.168.50.2 6000/tcp      ALLOW IN    Anywhere                  
3000/udp                   ALLOW IN    Anywhere                  
2222/tcp (OpenSSH)         ALLOW IN    Anywhere                  
8080/tcp                   REJECT IN   Anywhere                   (log)
8765/tcp (v6)              ALLOW IN    Anywhere (v6)             
9000/tcp (v6)              DENY IN     Anywhere (v6)             
7000/tcp (v6) on lo        ALLOW IN    Anywhere (v6)             

25/tcp                     ALLOW OUT   Anywhere                  
25/tcp (v6)                ALLOW OUT   Anywhere (v6)             
)";

TEST(UfwReport, RulesForEveryIpv4AddressInOrderAndTheIncomingDefault) {
    const struct {
        const char* label;
        std::string report;
        Expected expected;
    } cases[] = {
        {"rules from anywhere to TCP; sources, interfaces, addresses, UDP, IPv6 and outgoing left out", kUfwActive,
         {FwKind::ufw,
          {{8765, 8765, true},
           {8000, 8100, true},
           {9000, 9000, false},
           {80, 80, true},
           {443, 443, true},
           {22, 22, true},
           {53, 53, true},
           {2222, 2222, true},
           {8080, 8080, false}},
          false,
          ""}},
        {"no rules and incoming allowed",
         "Status: active\nLogging: off\nDefault: allow (incoming), allow (outgoing), disabled (routed)\n"
         "New profiles: skip\n",
         {FwKind::ufw, {}, true, ""}},
        {"every port from anywhere",
         "Status: active\nDefault: reject (incoming), allow (outgoing), disabled (routed)\n\n"
         "To                         Action      From\n--                         ------      ----\n"
         "Anywhere                   ALLOW IN    Anywhere                  \n",
         {FwKind::ufw, {{1, 65535, true}}, false, ""}},
        {"inactive: no firewall", "Status: inactive\n", {FwKind::none, {}, false, ""}},
        {"not root", "ERROR: You need to be root to run this script\n", {FwKind::ufw, {}, false, "看不懂 ufw 的回答"}},
        {"nothing printed", "\n", {FwKind::ufw, {}, false, "看不懂 ufw 的回答"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expect_status(zv_core::ufw_status(c.report), c.expected);
    }
}

// Only an uncommented ENABLED line whose whole value is yes turns it on. Spaces around the line
// and quotes around the value are accepted, but yesplease is not a yes. A file without the key, or
// an empty one, means off.
TEST(UfwReport, TheSettingsFileSaysWhetherUfwIsOn) {
    const struct {
        const char* conf;
        bool enabled;
    } cases[] = {
        {"# Set to yes to start on boot.\nENABLED=yes\nLOGLEVEL=low\n", true},
        {"ENABLED=no\nLOGLEVEL=low\n", false},
        {"#ENABLED=yes\nENABLED=no\n", false},
        {"  ENABLED=\"yes\"  \n", true},
        {"ENABLED=yesplease\n", false},
        {"LOGLEVEL=low\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(zv_core::ufw_enabled(c.conf), c.enabled) << c.conf;
}

TEST(FirewallLetsIn, TheFirstRuleThatCoversThePortDecides) {
    FwStatus ufw;
    ufw.kind = FwKind::ufw;
    // The refusal for 9000 stands before a span that also contains 9000, so the order alone
    // decides: 9000 stops at the first rule, while 8765 passes it and matches 8000-9999. 10000
    // lies just past the span and falls through to the default.
    ufw.rules = {{9000, 9000, false}, {8000, 9999, true}};
    FwStatus open_default = ufw;
    open_default.open_by_default = true;
    FwStatus none;
    none.kind = FwKind::none;
    const struct {
        const char* label;
        // The rows refer to the three statuses above instead of copying them, so those must stay
        // alive as long as the table.
        const FwStatus& status;
        int port;
        bool in;
    } cases[] = {
        {"inside the span", ufw, 8765, true},
        {"the span's ends", ufw, 9999, true},
        {"a deny before the span", ufw, 9000, false},
        {"no rule, default deny", ufw, 10000, false},
        {"no rule, default allow", open_default, 10000, true},
        {"a deny before an allowing default", open_default, 9000, false},
        {"no firewall", none, 8765, true},
    };
    // With the kind none, a port is let in although the status has no rules and its default was
    // never set to open.
    for (const auto& c : cases) EXPECT_EQ(zv_core::lets_in(c.status, c.port), c.in) << c.label;
}

// Here the paths are only strings to be placed in command lines. The expected commands below
// repeat them in full, so both must change together.
const zv_core::FwTools kTools{"/usr/bin/firewall-cmd", "/usr/sbin/ufw", "/usr/bin/pkexec"};

// firewalld takes all ports in one command but needs two runs: a plain --add-port changes only the
// running configuration, and --permanent only the stored one. ufw gets one command per port. The
// text beside each command is the step name that open_ports builds its messages from. none and
// unknown give no commands at all.
TEST(LinuxFirewallChange, EachFirewallGetsItsOwnCommands) {
    using Commands = std::vector<zv_core::FwCommand>;
    const struct {
        FwKind kind;
        Commands commands;
    } cases[] = {
        {FwKind::firewalld,
         {{{"/usr/bin/firewall-cmd", "--add-port=8765/tcp", "--add-port=8766/tcp"}, "在 firewalld 開放 TCP 8765、8766"},
          {{"/usr/bin/firewall-cmd", "--permanent", "--add-port=8765/tcp", "--add-port=8766/tcp"},
           "存進 firewalld 的永久設定"}}},
        {FwKind::ufw,
         {{{"/usr/sbin/ufw", "allow", "8765/tcp"}, "在 ufw 開放 TCP 8765"},
          {{"/usr/sbin/ufw", "allow", "8766/tcp"}, "在 ufw 開放 TCP 8766"}}},
        {FwKind::none, {}},
        {FwKind::unknown, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(zv_core::open_commands(c.kind, {8765, 8766}, kTools), c.commands);
}

// The original arguments stay separate and unchanged behind pkexec, so no shell quoting is
// involved.
TEST(LinuxFirewallChange, RootRunsACommandItselfAndAnyoneElseThroughPkexec) {
    const std::vector<std::string> allow{"/usr/sbin/ufw", "allow", "8765/tcp"};
    EXPECT_EQ(zv_core::elevated_argv(allow, true, kTools.pkexec), allow);
    EXPECT_EQ(zv_core::elevated_argv(allow, false, kTools.pkexec),
              (std::vector<std::string>{"/usr/bin/pkexec", "/usr/sbin/ufw", "allow", "8765/tcp"}));
}

// pkexec itself exits with 126 when the dialog is dismissed and 127 when authorisation is not
// obtained. Behind pkexec both become an empty exit code with no error text, which means a cancel.
// Without pkexec, 126 is the command's own answer and is kept.
TEST(LinuxFirewallChange, PkexecsRefusalsAreACancelAndOtherCodesStay) {
    using Outcome = ProcessRun::Outcome;
    // The last string is the reason a start failed; the row that could not start fills it in, and
    // its text ends up in the error.
    const auto exited = [](int code) { return ProcessRun{Outcome::exited, code, "", "", ""}; };
    const struct {
        const char* label;
        ProcessRun run;
        bool pkexec;
        ElevatedRun expected;
    } cases[] = {
        {"done behind pkexec", exited(0), true, {0, ""}},
        {"dialog dismissed", exited(126), true, {std::nullopt, ""}},
        {"not authorised", exited(127), true, {std::nullopt, ""}},
        {"the command's own 126 as root", exited(126), false, {126, ""}},
        {"the command failed", exited(1), true, {1, ""}},
        {"killed at the limit", {Outcome::timed_out, -1, "", "", ""}, false,
         {std::nullopt, "ufw 超過 60 秒沒有結束，已強制結束"}},
        {"could not start", {Outcome::not_started, -1, "", "", "No such file or directory"}, true,
         {std::nullopt, "無法啟動 ufw：No such file or directory"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The 60 seconds serve only for the wording of the timeout message; nothing waits here. A
        // timeout or a failed start also leaves the exit code empty, and the error text is what
        // tells them from a cancel.
        const ElevatedRun got = zv_core::elevated_result(c.run, "ufw", c.pkexec, std::chrono::seconds(60));
        EXPECT_EQ(got.exit_code, c.expected.exit_code);
        EXPECT_EQ(got.error, c.expected.error);
    }
}

// Later commands are not tried after a failure, and earlier ones are not undone. Take ufw with the
// answers ok and failed: 8765 is opened, 8766 returns 1, two commands have run, and the message
// names both the part that was done and the part that failed. A refusal at the first command reads
// as a plain cancel, but after a success it must say what is already open.
TEST(LinuxFirewallChange, AnOpeningStopsAtTheFirstCommandThatDoesNotSucceed) {
    const auto found = [](FwKind kind, std::string error = {}) {
        FwStatus s;
        s.kind = kind;
        s.error = std::move(error);
        return s;
    };
    // These are the shapes a run can take: exit code 0, no code and no error for a refusal, a
    // nonzero code, and below them no code but an error text.
    const ElevatedRun ok{0, ""}, refused{std::nullopt, ""}, failed{1, ""};
    const ElevatedRun unstartable{std::nullopt, "無法啟動 pkexec：No such file or directory"};
    const struct {
        const char* label;
        FwStatus found;
        // One answer for each command the row expects to run, in order.
        std::vector<ElevatedRun> answers;
        bool ok;
        std::string message;
        std::size_t ran;
    } cases[] = {
        {"ufw, every port", found(FwKind::ufw), {ok, ok}, true, "已在 ufw 開放 TCP 8765、8766", 2},
        {"firewalld, now and kept", found(FwKind::firewalld), {ok, ok}, true, "已在 firewalld 開放 TCP 8765、8766", 2},
        {"the password refused at once", found(FwKind::firewalld), {refused}, false, "已取消（沒有輸入管理員密碼）", 1},
        {"refused for the permanent configuration", found(FwKind::firewalld), {ok, refused}, false,
         "已在 firewalld 開放 TCP 8765、8766，但存進 firewalld 的永久設定取消了（沒有輸入管理員密碼）", 2},
        {"the permanent configuration failed", found(FwKind::firewalld), {ok, failed}, false,
         "已在 firewalld 開放 TCP 8765、8766，但存進 firewalld 的永久設定失敗（結束碼 1）", 2},
        {"the first port failed", found(FwKind::ufw), {failed}, false, "在 ufw 開放 TCP 8765 失敗（結束碼 1）", 1},
        {"the second port failed", found(FwKind::ufw), {ok, failed}, false,
         "已在 ufw 開放 TCP 8765，但在 ufw 開放 TCP 8766 失敗（結束碼 1）", 2},
        {"pkexec missing", found(FwKind::ufw), {unstartable}, false,
         "在 ufw 開放 TCP 8765 失敗：無法啟動 pkexec：No such file or directory", 1},
        {"no firewall runs", found(FwKind::none), {}, true, "沒有開著的防火牆，不用開放", 0},
        {"the query failed", found(FwKind::unknown, "firewall-cmd 超過 30 秒沒有結束，已強制結束"), {}, false,
         "在防火牆開放 TCP 8765、8766 失敗：firewall-cmd 超過 30 秒沒有結束，已強制結束", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::vector<std::string>> ran;
        const zv_core::CommandRunner run = [&](const std::vector<std::string>& argv) {
            ran.push_back(argv);
            // at() throws when open_ports asks for more runs than the row has answers, so carrying
            // on after a failure ends the test instead of reading past the vector.
            return c.answers.at(ran.size() - 1);
        };
        const zv_core::FwResult result = zv_core::open_ports(c.found, {8765, 8766}, kTools, run);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.message, c.message);
        // This must stop the test on a mismatch, because the loop below uses the number of runs to
        // index the planned commands.
        ASSERT_EQ(ran.size(), c.ran);
        const auto commands = zv_core::open_commands(c.found.kind, {8765, 8766}, kTools);
        for (std::size_t i = 0; i < ran.size(); ++i) EXPECT_EQ(ran[i], commands[i].argv);
    }
}

// Asking to close the WAN opening is answered with a failure and an explanation, not with a silent
// success.
TEST(LinuxFirewallChange, ThereIsNoWanOnlyOpeningToClose) {
    const zv_core::FwResult result = zv_core::fw_close(true);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "這裡的防火牆開放不分區網和外網，沒有另外的外網規則可以關");
}

// The text passed in comes back as the error. The kind has to be unknown and not none: open_ports
// reports success for none, since there is nothing to open, but a failure with the error text for
// unknown.
TEST(LinuxFirewallChange, BeforeAnyQueryThisSystemsFirewallIsNotKnownAndAsksForAPassword) {
    const FwStatus before = zv_core::system_status("查詢失敗");
    EXPECT_EQ(before.kind, FwKind::unknown);
    EXPECT_EQ(before.elevation, zv_core::Elevation::polkit);
    EXPECT_EQ(before.error, "查詢失敗");
}

}  // namespace
