// Reading the status script's answer, and which ports the executable's own
// allow rules admit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zv_core/firewall/firewall.hpp"
#include "zv_core/text/text.hpp"

namespace {

using zv_core::AppRule;
using zv_core::FwStatus;
using zv_core::PsResult;

// The record's fields that the status script fills.
struct Answer {
    // Field order matters: the cases below fill this struct by position, so swapping the two port
    // lists would still compile and would only show up as wrong expectations.
    std::vector<std::string> ports;
    std::vector<std::string> wan_ports;
    int blocked = 0;
    std::vector<AppRule> app;
    std::string error;
};

// Uses EXPECT rather than ASSERT, so one run reports every field that differs. The caller's
// SCOPED_TRACE adds the label of the case to each failure.
void expect_same(const FwStatus& got, const Answer& want) {
    EXPECT_EQ(got.ports, want.ports);
    EXPECT_EQ(got.wan_ports, want.wan_ports);
    EXPECT_EQ(got.blocked, want.blocked);
    EXPECT_EQ(got.app, want.app);
    EXPECT_EQ(got.error, want.error);
}

// The other fields keep their defaults, so an expected failure also demands empty lists and zero
// blocked. The case with exit code 1 has port 8765 in its output, and that port must not appear in
// the status.
Answer failed(std::string why) {
    Answer a;
    a.error = std::move(why);
    return a;
}

// Each run is given as exit code, output and error text. A nonzero code makes the error text
// decide the answer; with code 0 the output is parsed, and blank output counts as an empty answer,
// not as an error.
TEST(FirewallStatus, AnswerReadWithSingleValuesAsListsOfOne) {
    const struct {
        const char* label;
        PsResult run;
        Answer expected;
    } cases[] = {
        {"full answer",
         {0,
          R"({"ports":["8765","8766"],"wan":["9000"],"blocked":2,)"
          R"("app":[{"p":"8000,8765","r":"Any","t":"TCP"},{"p":"Any","r":"LocalSubnet","t":"UDP"}]})",
          ""},
         {{"8765", "8766"}, {"9000"}, 2, {{"8000,8765", "Any", "TCP"}, {"Any", "LocalSubnet", "UDP"}}, ""}},
        {"a single port as text, a single port as number, and a single rule as an object",
         {0, R"( {"ports":"8765","wan":8766,"blocked":0,"app":{"p":"Any","r":"Any","t":"TCP"}} )", ""},
         {{"8765"}, {"8766"}, 0, {{"Any", "Any", "TCP"}}, ""}},
        {"null and missing values are empty",
         {0, R"({"ports":null,"app":[{"p":null,"t":"TCP"}, 5, "x", null]})", ""},
         {{}, {}, 0, {{"", "", "TCP"}}, ""}},
        {"elements that are not text or numbers are dropped",
         {0, R"({"ports":[8765, "8766", null, true, {"a":1}],"blocked":null})", ""},
         {{"8765", "8766"}, {}, 0, {}, ""}},
        {"empty output is an empty answer", {0, " \r\n", ""}, {}},
        {"output that is not JSON", {0, "WARNING: something", ""}, failed("看不懂防火牆查詢結果")},
        {"JSON that is not an object", {0, R"(["8765"])", ""}, failed("看不懂防火牆查詢結果")},
        {"a failing script reports its error stream, trimmed",
         {1, R"({"ports":["8765"]})", "\r\n  Get-NetFirewallRule : access denied\r\n"},
         failed("Get-NetFirewallRule : access denied")},
        {"a failing script without an error text", {5, "", " \n"}, failed("查不到防火牆（5）")},
        {"PowerShell that could not start", {-1, "", "無法啟動 PowerShell：No such file"},
         failed("無法啟動 PowerShell：No such file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expect_same(zv_core::status_from_run(c.run), c.expected);
    }
}

// The limit counts characters, not bytes. The sign used here takes three bytes in UTF-8, so 300 of
// them are 900 bytes and the expected cut leaves 600. A cut at byte 200 would keep 66 signs and
// split the next one.
TEST(FirewallStatus, ALongErrorIsCutToExactly200Characters) {
    std::string long_error;
    for (int i = 0; i < 300; ++i) long_error += "錯";
    const FwStatus status = zv_core::status_from_run({1, "", long_error});
    EXPECT_EQ(zv_core::utf8_decode(status.error).size(), 200u);
    // The kept text must be an exact prefix, so a damaged last character or an added ellipsis
    // would fail here.
    EXPECT_TRUE(long_error.starts_with(status.error));
    // With one-byte characters both ways of counting agree: 250 become 200.
    EXPECT_EQ(zv_core::status_from_run({1, "", std::string(250, 'e')}).error, std::string(200, 'e'));
}

TEST(FirewallAppAllows, OnlyTcpRulesForThePortAndFromAnywhereForWan) {
    FwStatus two_rules;
    // A rule is port list, remote addresses, protocol. Port 9000 matches just the second rule
    // here, which is UDP, so it is refused even on the LAN.
    two_rules.app = {{"8000,8765", "Any", "TCP"}, {"Any", "LocalSubnet", "UDP"}};
    // Builds a status with a single rule, so no other rule can be the reason for a case's result.
    const auto only = [](AppRule rule) {
        FwStatus s;
        s.app = {std::move(rule)};
        return s;
    };
    const struct {
        const char* label;
        FwStatus status;
        int port;
        bool wan;
        bool allowed;
    } cases[] = {
        {"listed port, any address, from outside", two_rules, 8765, true, true},
        {"listed port on the LAN", two_rules, 8000, false, true},
        {"the Any rule is UDP", two_rules, 9000, false, false},
        {"no rules", FwStatus{}, 8765, false, false},
        {"UDP any port from anywhere", only({"Any", "Any", "UDP"}), 8765, false, false},
        {"TCP any port, local subnet, LAN", only({"Any", "LocalSubnet", "TCP"}), 9999, false, true},
        {"TCP any port, local subnet, WAN", only({"Any", "LocalSubnet", "TCP"}), 9999, true, false},
        {"protocol in lower case", only({"8765", "Any", "tcp"}), 8765, true, true},
        {"protocol Any", only({"8765", "Any", "Any"}), 8765, true, true},
        {"pieces are trimmed", only({"8000 , 8765 ", " LocalSubnet , Any", "TCP"}), 8765, true, true},
        {"a port is matched whole", only({"87650", "Any", "TCP"}), 8765, false, false},
        {"\"any\" in lower case is not Any", only({"any", "any", "TCP"}), 8765, false, false},
        {"given addresses do not admit outside phones", only({"8765", "192.168.1.0/24", "TCP"}), 8765, true, false},
        {"empty fields", only({"", "", ""}), 8765, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // With wan set, one of the comma-separated addresses must be Any. That is why LocalSubnet
        // alone admits port 9999 on the LAN but not from outside, while " LocalSubnet , Any"
        // admits 8765 from both.
        EXPECT_EQ(zv_core::app_allows(c.status, c.port, c.wan), c.allowed);
    }
}

}  // namespace
