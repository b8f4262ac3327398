// The firewall rows row by row, and the background queries and changes with
// their busy state, their ports and their one report each.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "wait_until.hpp"
#include "zenvel/firewall/firewall_panel.hpp"
#include "zenvel/view/fw_view.hpp"

namespace {

using namespace zv_test;
using zenvel::LogTag;
using zenvel::FwFacts;
using zenvel::FwView;
using zv_core::AppRule;
using zv_core::FwStatus;

// Leaves kind, elevation and error at their defaults, for which the rows use Windows' wording.
// Ports are strings because a rule may also say "Any" instead of a number.
FwStatus status(std::vector<std::string> ports, std::vector<std::string> wan_ports = {}, int blocked = 0,
                std::vector<AppRule> app = {}) {
    FwStatus s;
    s.ports = std::move(ports);
    s.wan_ports = std::move(wan_ports);
    s.blocked = blocked;
    s.app = std::move(app);
    return s;
}

TEST(FirewallRows, FirstMatchingRowWins) {
    const FwStatus none = status({});
    FwStatus failed;
    failed.error = "PowerShell 不見了";
    // The second field is who may connect: "Any" covers outside phones too, while "LocalSubnet" in
    // the next status helps only the local network.
    const FwStatus any_rule = status({}, {}, 0, {{"Any", "Any", "TCP"}});
    const FwStatus subnet_rule = status({}, {}, 0, {{"Any", "LocalSubnet", "TCP"}});
    // Opens port 8765 in both groups and has an allowing rule for the program as well, so the row
    // can only be red because the two blocks are looked at first.
    const FwStatus blocked_rule = status({"8765"}, {"8765"}, 2, {{"Any", "Any", "TCP"}});
    const FwStatus lan_open = status({"8765"});
    const FwStatus wan_open = status({}, {"8765"});
    struct Case {
        const char* what;
        bool busy;
        const FwStatus* st;
        bool wan;
        std::string seen;
        std::string label;
        std::string colour;
        bool enabled;
    };
    // Roughly in the order of precedence: busy hides even an open port, then a missing status, an
    // error and a block. After that the channel decides. An outside share is not served by the LAN
    // port or by a subnet rule, but a LAN share is served by a port opened for the outside.
    const Case cases[] = {
        {"busy", true, &lan_open, false, "", "設定中…（請在 UAC 視窗按「是」）", "WARN", false},
        {"no status", false, nullptr, false, "", "查詢中…", "TEXT_DIM", false},
        {"error", false, &failed, true, "", "查不到狀態；手機打不開時按右邊開放", "TEXT_DIM", true},
        {"blocked beats allow", false, &blocked_rule, false, "", "⚠這支程式被防火牆封鎖了（之前按了取消），請按右邊開放", "ERR", true},
        {"wan port", false, &wan_open, true, "", "✔ 外網已開放 連接埠8765", "GREEN", false},
        {"wan app rule", false, &any_rule, true, "", "✔ 外網連得進來（Windows 已允許這支程式）", "GREEN", false},
        {"wan seen", false, &none, true, "49.216.22.4", "✔ 外網連得進來（剛剛有手機從 49.216.22.4 連進來）", "GREEN", false},
        {"wan nothing", false, &lan_open, true, "", "還沒有外網規則。外面的手機打不開網頁時，按右邊開放（跳 UAC 按「是」）", "WARN", true},
        {"wan subnet rule", false, &subnet_rule, true, "", "還沒有外網規則。外面的手機打不開網頁時，按右邊開放（跳 UAC 按「是」）", "WARN", true},
        {"lan port", false, &lan_open, false, "", "✔ 已開放 連接埠8765（只限同網段）", "GREEN", false},
        {"lan by wan port", false, &wan_open, false, "", "✔ 已開放 連接埠8765（只限同網段）", "GREEN", false},
        {"lan app rule", false, &subnet_rule, false, "", "✔ 已開放（Windows 已允許這支程式）", "GREEN", false},
        {"lan nothing", false, &none, false, "", "還沒開放 連接埠8765。手機打不開網頁時，按右邊開放（跳 UAC 按「是」）", "WARN", true},
    };
    for (const auto& c : cases) {
        // Every case asks about port 8765. The last field, whether an outside share is running,
        // matters only to the extra row tested below.
        const FwView v = zenvel::make_fw_view({c.busy, c.st, c.wan, 8765, c.seen, false});
        EXPECT_EQ(v.label, c.label) << c.what;
        EXPECT_EQ(v.colour, c.colour) << c.what;
        EXPECT_EQ(v.button_enabled, c.enabled) << c.what;
        // The button's words follow the channel alone, also in rows where it is disabled.
        EXPECT_EQ(v.button, c.wan ? "開放外網" : "開放防火牆") << c.what;
    }
}

TEST(FirewallRows, TheWanRowShowsOnlyForAnOpeningNoShareNeeds) {
    // Ports 9000 and 9001 are open to the outside while the share at hand uses 8765 on the LAN;
    // this is the opening left over that the row offers to close.
    const FwStatus open = status({"8765"}, {"9000", "9001"});
    FwStatus failed = open;
    failed.error = "x";
    const FwStatus closed = status({"8765"});
    struct Case {
        const FwStatus* st;
        bool busy, wan, wan_running, shown;
    };
    // The first case is the only one that shows the row. Each later one changes a single fact:
    // busy, an outside share shown, an outside share running, a failed query, no outside ports, no
    // status at all. The failed status still holds its ports, so the error alone must hide the
    // row.
    const Case cases[] = {
        {&open, false, false, false, true},  {&open, true, false, false, false}, {&open, false, true, false, false},
        {&open, false, false, true, false},  {&failed, false, false, false, false}, {&closed, false, false, false, false},
        {nullptr, false, false, false, false},
    };
    for (const auto& c : cases) {
        const FwView v = zenvel::make_fw_view({c.busy, c.st, c.wan, 8765, "", c.wan_running});
        EXPECT_EQ(v.wan_row, c.shown);
        EXPECT_EQ(v.wan_text, c.shown ? "防火牆的外網開放（連接埠9000、9001）還開著；只用區網的話建議關掉。" : "");
    }
}

// Describes a firewall by ordered rules, each with a first port, a last port and whether it lets
// in, plus what happens when none matches. The password prompt is the default; passing no
// elevation stands for a program already running as root.
FwStatus linux_status(zv_core::FwKind kind, std::vector<zv_core::PortRule> rules = {}, bool open_by_default = false,
                      zv_core::Elevation elevation = zv_core::Elevation::polkit) {
    FwStatus s;
    s.kind = kind;
    s.elevation = elevation;
    s.rules = std::move(rules);
    s.open_by_default = open_by_default;
    return s;
}

TEST(FirewallRows, ALinuxFirewallIsNamedAndNoFirewallHidesTheButton) {
    using zv_core::FwKind;
    const FwStatus none = linux_status(FwKind::none);
    const FwStatus ufw_closed = linux_status(FwKind::ufw, {{22, 22, true}});
    // 8765 lies between 8000 and 8999, so a span is enough without a rule for the exact port.
    const FwStatus ufw_open = linux_status(FwKind::ufw, {{8000, 8999, true}});
    // The refusing rule stands before the allowing one, and the default is open too. The row must
    // still say closed, since the first rule that matches decides.
    const FwStatus ufw_denied = linux_status(FwKind::ufw, {{8765, 8765, false}, {8765, 8765, true}}, true);
    const FwStatus ufw_as_root = linux_status(FwKind::ufw, {}, false, zv_core::Elevation::none);
    const FwStatus firewalld_accepts = linux_status(FwKind::firewalld, {}, true);
    FwStatus ufw_unreadable = linux_status(FwKind::ufw);
    // The kind is known here, so the row shows this reason itself. For the crashed query below the
    // kind is unknown, and the row gives the general sentence without the raw error text.
    ufw_unreadable.error = "ufw 開著，但只有管理員看得到它的規則";
    FwStatus query_crashed = linux_status(FwKind::unknown);
    query_crashed.error = "bad_alloc";
    struct Case {
        const char* what;
        bool busy;
        const FwStatus* st;
        bool wan;
        std::string seen;
        std::string label;
        std::string colour;
        bool enabled;
        bool hidden;
    };
    // With no firewall both channels get the same green row, and the button is hidden as well as
    // disabled. The prompt is mentioned only where one will appear, so the root cases drop those
    // words while busy and while closed. On the outside channel a phone already seen from there
    // turns the row green although the rules hold only port 22.
    const Case cases[] = {
        {"busy behind the password prompt", true, &ufw_closed, false, "", "設定中…（請在認證視窗輸入管理員密碼）", "WARN", false, false},
        {"busy as root", true, &ufw_as_root, false, "", "設定中…", "WARN", false, false},
        {"no firewall", false, &none, false, "", "✔ 沒有防火牆擋住連接埠8765（firewalld、ufw 都沒開）", "GREEN", false, true},
        {"no firewall, WAN", false, &none, true, "", "✔ 沒有防火牆擋住連接埠8765（firewalld、ufw 都沒開）", "GREEN", false, true},
        {"rules unreadable", false, &ufw_unreadable, false, "",
         "ufw 開著，但只有管理員看得到它的規則；手機打不開時按右邊開放", "TEXT_DIM", true, false},
        {"query crashed", false, &query_crashed, false, "", "查不到狀態；手機打不開時按右邊開放", "TEXT_DIM", true, false},
        {"closed", false, &ufw_closed, false, "", "ufw 還沒開放 連接埠8765。手機打不開網頁時，按右邊開放（需要管理員密碼）", "WARN", true, false},
        {"closed, WAN", false, &ufw_closed, true, "",
         "ufw 還沒開放 連接埠8765。外面的手機打不開網頁時，按右邊開放（需要管理員密碼）", "WARN", true, false},
        {"closed, as root", false, &ufw_as_root, false, "", "ufw 還沒開放 連接埠8765。手機打不開網頁時，按右邊開放", "WARN", true, false},
        {"a span lets it in", false, &ufw_open, false, "", "✔ 已開放 連接埠8765（ufw，不限網段）", "GREEN", false, false},
        {"a span lets it in, WAN", false, &ufw_open, true, "", "✔ 外網已開放 連接埠8765（ufw，不限網段）", "GREEN", false, false},
        {"the first rule keeps it out", false, &ufw_denied, false, "",
         "ufw 還沒開放 連接埠8765。手機打不開網頁時，按右邊開放（需要管理員密碼）", "WARN", true, false},
        {"the zone accepts everything", false, &firewalld_accepts, false, "", "✔ 已開放 連接埠8765（firewalld，不限網段）",
         "GREEN", false, false},
        {"a visit from outside", false, &ufw_closed, true, "49.216.22.4",
         "✔ 外網連得進來（剛剛有手機從 49.216.22.4 連進來）", "GREEN", false, false},
    };
    for (const auto& c : cases) {
        const FwView v = zenvel::make_fw_view({c.busy, c.st, c.wan, 8765, c.seen, false});
        EXPECT_EQ(v.label, c.label) << c.what;
        EXPECT_EQ(v.colour, c.colour) << c.what;
        EXPECT_EQ(v.button_enabled, c.enabled) << c.what;
        EXPECT_EQ(v.button_hidden, c.hidden) << c.what;
        // None of these statuses has outside ports of its own kind, so there is nothing for the
        // extra row to close.
        EXPECT_FALSE(v.wan_row) << c.what;
    }
    // Windows never hides its button.
    const FwStatus windows_open = status({"8765"});
    // An open port disables the button on Windows but leaves it visible; hiding belongs to the
    // case with no firewall.
    EXPECT_FALSE(zenvel::make_fw_view({false, &windows_open, false, 8765, "", false}).button_hidden);
}

TEST(FirewallWords, LogLinesAndTheWanQuestionNameTheFirewallAndItsPrompt) {
    using zv_core::FwKind;
    const FwStatus windows = status({});
    const FwStatus ufw = linux_status(FwKind::ufw);
    const FwStatus firewalld_as_root = linux_status(FwKind::firewalld, {}, false, zv_core::Elevation::none);
    // The question is checked by its head and tail only, which leaves the middle free to be
    // reworded, apart from the sentence on missing encryption looked for below.
    const struct {
        const FwStatus* st;
        bool wan;
        std::string open, close, question_head, question_tail;
    } cases[] = {
        {&windows, false, "▶ 在防火牆開放 TCP 8765、8766（只限同網段）…請在 UAC 視窗按「是」",
         "▶ 關閉防火牆的外網開放…請在 UAC 視窗按「是」", "要在防火牆開放 TCP 8765 給外網嗎？\n\n", "可以按「關閉外網開放」。"},
        {&windows, true, "▶ 在防火牆開放 TCP 8765、8766（寬頻外網）…請在 UAC 視窗按「是」",
         "▶ 關閉防火牆的外網開放…請在 UAC 視窗按「是」", "要在防火牆開放 TCP 8765 給外網嗎？\n\n", "可以按「關閉外網開放」。"},
        {&ufw, true, "▶ 在 ufw 開放 TCP 8765、8766…請在認證視窗輸入管理員密碼",
         "▶ 關閉防火牆的外網開放…請在認證視窗輸入管理員密碼", "要在 ufw 開放 TCP 8765 給外網嗎？\n\n",
         "請在防火牆的設定裡關掉這個連接埠。"},
        {&firewalld_as_root, false, "▶ 在 firewalld 開放 TCP 8765、8766…", "▶ 關閉防火牆的外網開放…",
         "要在 firewalld 開放 TCP 8765 給外網嗎？\n\n", "請在防火牆的設定裡關掉這個連接埠。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        EXPECT_EQ(zenvel::fw_open_line(c.st, {8765, 8766}, c.wan), c.open);
        EXPECT_EQ(zenvel::fw_close_line(c.st), c.close);
        const std::string question = zenvel::fw_wan_question(c.st, 8765);
        EXPECT_TRUE(question.starts_with(c.question_head)) << question;
        EXPECT_TRUE(question.ends_with(c.question_tail)) << question;
        EXPECT_NE(question.find("傳輸沒有加密"), std::string::npos);
    }
}

class FirewallPanel : public AppTest {
protected:
    // Read from the running share rather than fixed, since each share has its own port. Only valid
    // once the app exists, because it goes through `app`.
    std::string port() { return std::to_string(app->cur().server.port()); }
};

TEST_F(FirewallPanel, OpeningTheLanRuleAndQueryingAgain) {
    auto& a = start();
    // The start-up query has already run, but its answer still waits in the queue, so the row
    // cannot know anything yet.
    EXPECT_EQ(ui.fw->label, "查詢中…");
    a.poll();
    EXPECT_EQ(ui.fw->label, "還沒開放 連接埠" + port() + "。手機打不開網頁時，按右邊開放（跳 UAC 按「是」）");
    EXPECT_TRUE(ui.fw->button_enabled);
    EXPECT_EQ(ui.fw->button, "開放防火牆");

    // Has to be in place before the change is reported: handling that report starts the new query,
    // whose job runs at once and reads this field.
    ops->status = status({port()});  // what the query after the change finds
    a.open_fw();
    // In sync mode the job has run, but its report waits in the queue.
    EXPECT_TRUE(a.fw_busy());
    EXPECT_EQ(ui.fw->label, "設定中…（請在 UAC 視窗按「是」）");
    EXPECT_FALSE(ui.fw->button_enabled);
    ASSERT_EQ(ops->opens().size(), 1u);
    EXPECT_EQ(ops->opens()[0], (FwOpenCall{a.cur().server.port(), false, {a.cur().server.port()}}));
    EXPECT_EQ(ui.lines.back(),
              (LogLine{"▶ 在防火牆開放 TCP " + port() + "（只限同網段）…請在 UAC 視窗按「是」", LogTag::cmd}));
    // Handles the change's report: ends the busy state, writes the result and starts the next
    // query. That query's answer is taken by the second `poll()` below, so one would leave the old
    // row.
    a.poll();
    EXPECT_FALSE(a.fw_busy());
    EXPECT_TRUE(ui.logged("✅ 防火牆已開放"));
    a.poll();
    EXPECT_EQ(ui.fw->label, "✔ 已開放 連接埠" + port() + "（只限同網段）");
    EXPECT_FALSE(ui.fw->button_enabled);
    // One query at start-up and one after the change; more would mean that something queries
    // without need.
    EXPECT_EQ(ops->status_calls(), 2);
}

TEST_F(FirewallPanel, ASecondPressWhileBusyIsIgnored) {
    // Not in sync mode: the change really runs on its own thread.
    zenvel::AppOptions options;
    // The app is built by hand here, so the test's clock and the stored settings must be supplied
    // before its constructor runs.
    options.clock = [this] { return now; };
    ASSERT_FALSE(zv_core::save_settings(stored));
    // Holds back only changes. Queries do not wait at the gate, so the first answer below can
    // still arrive.
    ops->close_gate();
    app = std::make_unique<zenvel::ZVApp>(ui, ops, options);
    // The first query answers, so the row speaks of this firewall.
    ASSERT_TRUE(wait_until([&] {
        app->poll();
        return app->fw().has_value();
    }));
    // Its job now stands at the gate on another thread, which keeps the panel busy for certain
    // while the next two calls are made.
    app->open_fw();
    EXPECT_TRUE(app->fw_busy());
    EXPECT_EQ(ui.fw->label, "設定中…（請在 UAC 視窗按「是」）");
    EXPECT_FALSE(ui.fw->button_enabled);
    // This and the closing after it must be refused outright and not queued for later; otherwise
    // the records would show a second opening or a closing once the gate opens.
    app->open_fw();
    app->close_wan();
    ops->open_gate();
    while (app->fw_busy()) app->poll();
    // Read after the busy state has ended, so the job has already recorded its call.
    EXPECT_EQ(ops->opens().size(), 1u);
    EXPECT_TRUE(ops->closes().empty());
}

TEST_F(FirewallPanel, EveryChangeReportsOnceEvenWhenItThrows) {
    auto& a = start();
    a.poll();
    // The fake records the call and then throws "script crashed". That text must come back as an
    // ordinary failed result, or the panel would stay busy and refuse every later change.
    ops->change_throws = true;
    a.open_fw();
    a.poll();
    EXPECT_FALSE(a.fw_busy());
    // Counts over the whole log, so a crash reported both by the job and by the panel would show
    // as 2.
    EXPECT_EQ(std::count_if(ui.lines.begin(), ui.lines.end(), [](const LogLine& l) { return l.tag == LogTag::err; }), 1);
    EXPECT_EQ(ui.line_with("✘"), (LogLine{"✘ script crashed", LogTag::err}));

    ops->change_throws = false;
    // The other way to fail: a normal return with a false result, whose message is logged as it
    // is. The closing is accepted only because the crash above did end the busy state.
    ops->change_result = {false, "已取消（UAC 沒有按「是」）"};
    a.close_wan();
    a.poll();
    EXPECT_EQ(ui.lines.back(), (LogLine{"✘ 已取消（UAC 沒有按「是」）", LogTag::err}));
    EXPECT_FALSE(a.fw_busy());
    a.poll();
    // `rfind` with position 0 tests for a prefix, leaving out the port and the hint that follow
    // it.
    EXPECT_EQ(ui.fw->label.rfind("還沒開放 連接埠", 0), 0u);  // the new query's state
}

TEST_F(FirewallPanel, AFailingQueryStillOffersTheButton) {
    // Set before the start, since the start-up query runs inside `start()`.
    ops->status_throws = true;
    auto& a = start();
    a.poll();
    // A failed query still counts as an answer: the status is there and carries the exception's
    // text as its error, which moves the row on from "querying" and enables the button.
    ASSERT_TRUE(a.fw());
    EXPECT_EQ(a.fw()->error, "status query crashed");
    EXPECT_EQ(ui.fw->label, "查不到狀態；手機打不開時按右邊開放");
    EXPECT_TRUE(ui.fw->button_enabled);
}

TEST_F(FirewallPanel, WanOpeningAsksAndCoversOnlyRunningWanShares) {
    // Settings and addresses are scripted before the start, so the first share already runs on the
    // outside channel.
    stored.channel = "ppp";
    ops->ppp = {ppp_ip("118.166.10.20")};
    // Port 9000 is open to the outside, but no running share uses it.
    ops->status = status({}, {"9000"});
    auto& a = start();
    a.poll();
    // With no scripted answer the fake says No, so the question is recorded and no change starts.
    a.open_fw();  // answered No
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].title, "開放外網");
    EXPECT_EQ(ui.questions[0].text.rfind("要在防火牆開放 TCP " + port() + " 給外網嗎？\n\n", 0), 0u);
    EXPECT_TRUE(ops->opens().empty());
    ops->status = status({}, {port()});
    // The false skips the question, so the opening goes ahead although the script would still say
    // No.
    a.open_fw(false);
    ASSERT_EQ(ops->opens().size(), 1u);
    // The outside list is made from the running outside shares alone. Since the opening replaces
    // the group, 9000 is closed by being left out.
    EXPECT_EQ(ops->opens()[0], (FwOpenCall{a.cur().server.port(), true, {a.cur().server.port()}}));  // 9000 goes
    EXPECT_EQ(ui.lines.back().text, "▶ 在防火牆開放 TCP " + port() + "（寬頻外網）…請在 UAC 視窗按「是」");
    a.poll();
    a.poll();
    EXPECT_EQ(ui.fw->label, "✔ 外網已開放 連接埠" + port());
}

TEST_F(FirewallPanel, LanOpeningKeepsOpenPortsAndAddsRunningLanShares) {
    auto& a = start();
    const int p1 = a.cur().server.port();
    // Three kinds of entry: the port of a running share, one that no share uses, and a word that
    // is no number. The first must not appear twice, the second is kept and the third is dropped.
    ops->status = status({std::to_string(p1), "8000", "Any"});
    a.check_fw();
    // The ports to keep are taken from the last answer handled, so without this drain 8000 would
    // be unknown to the opening.
    a.poll();
    auto* s2 = a.new_share(folder("two"));
    const int p2 = s2->server.port();
    a.open_fw();
    ASSERT_EQ(ops->opens().size(), 1u);
    std::vector<int> expected{8000, p1, p2};
    // The panel hands over its ports in ascending order. Where the shares' own ports fall around
    // 8000 is not known beforehand, so the expected list is sorted too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ops->opens()[0].ports, expected);
    // The new share is the current one and gives the main port, while the first share's port comes
    // along in the list.
    EXPECT_EQ(ops->opens()[0].port, p2);
}

TEST_F(FirewallPanel, TheWanRowClosesTheWanGroupOnly) {
    ops->status = status({}, {"9000"});
    auto& a = start();
    a.poll();
    EXPECT_TRUE(ui.fw->wan_row);
    // For the query after the closing: the row must then stay hidden because nothing is open, no
    // longer because the panel is busy.
    ops->status = status({});
    a.close_wan();
    EXPECT_FALSE(ui.fw->wan_row);  // hidden at once while busy
    // The one recorded flag is true, so the closing named the outside group and the LAN group was
    // not asked for.
    EXPECT_EQ(ops->closes(), std::vector<bool>{true});
    EXPECT_EQ(ui.line_with("▶ 關閉"), (LogLine{"▶ 關閉防火牆的外網開放…請在 UAC 視窗按「是」", LogTag::cmd}));
    a.poll();
    a.poll();
    EXPECT_FALSE(ui.fw->wan_row);
}

TEST_F(FirewallPanel, AVisitFromOutsideShowsTheWanChannelWorks) {
    stored.channel = "ppp";
    ops->ppp = {ppp_ip("118.166.10.20")};
    auto& a = start();
    a.poll();
    // The status holds no open port at all; this visit from a public address is the only evidence
    // that the outside gets in.
    a.cur().server.event(zv_core::VisitEvent{"49.216.22.4", "iPhone"});
    a.poll();
    EXPECT_EQ(ui.fw->label, "✔ 外網連得進來（剛剛有手機從 49.216.22.4 連進來）");
    // A later visit from the local network must neither replace the outside address in the row nor
    // turn it back to closed.
    a.cur().server.event(zv_core::VisitEvent{"192.168.1.77", "iPhone"});
    a.poll();
    EXPECT_EQ(ui.fw->label, "✔ 外網連得進來（剛剛有手機從 49.216.22.4 連進來）");
    // Nothing is left to open once a phone has come in from outside, whatever the rules say.
    EXPECT_FALSE(ui.fw->button_enabled);
}

TEST_F(FirewallPanel, ALinuxFirewallIsOpenedInItsOwnWords) {
    // Only port 22 is let in, so the share's port matches no rule and counts as closed.
    ops->status = linux_status(zv_core::FwKind::ufw, {{22, 22, true}});
    auto& a = start();
    a.poll();
    EXPECT_EQ(ui.fw->label, "ufw 還沒開放 連接埠" + port() + "。手機打不開網頁時，按右邊開放（需要管理員密碼）");
    EXPECT_TRUE(ui.fw->button_enabled);
    EXPECT_FALSE(ui.fw->button_hidden);

    const int p = a.cur().server.port();
    // The rules as the follow-up query will find them: the old one stays and a span of the single
    // port p joins it. Set before the opening, because the jobs run at once.
    ops->status = linux_status(zv_core::FwKind::ufw, {{22, 22, true}, {p, p, true}});
    ops->change_result = {true, "已在 ufw 開放 TCP " + port()};
    a.open_fw();
    EXPECT_EQ(ui.fw->label, "設定中…（請在認證視窗輸入管理員密碼）");
    EXPECT_EQ(ui.lines.back(), (LogLine{"▶ 在 ufw 開放 TCP " + port() + "…請在認證視窗輸入管理員密碼", LogTag::cmd}));
    a.poll();
    a.poll();
    EXPECT_TRUE(ui.logged("✅ 已在 ufw 開放 TCP " + port()));
    EXPECT_EQ(ui.fw->label, "✔ 已開放 連接埠" + port() + "（ufw，不限網段）");
    EXPECT_FALSE(ui.fw->button_enabled);

    // The firewall was switched off meanwhile: nothing to open any more.
    ops->status = linux_status(zv_core::FwKind::none);
    // A fresh query without any change, which is how the panel learns of something done outside
    // the program.
    a.check_fw();
    a.poll();
    EXPECT_EQ(ui.fw->label, "✔ 沒有防火牆擋住連接埠" + port() + "（firewalld、ufw 都沒開）");
    EXPECT_TRUE(ui.fw->button_hidden);
    EXPECT_FALSE(ui.fw->wan_row);
}

// The panel on its own: one change at a time, and what an opening covers.
TEST(FirewallPanelState, OneChangeAtATimeAndThePortsItCovers) {
    std::vector<std::function<zenvel::FwAnswer()>> jobs;
    // The jobs are only collected and never run, so the test plays both sides: it gives the
    // answers itself through `answered()` and `changed()`, in an order of its choosing.
    zenvel::FirewallPanel panel(std::make_shared<FakeOps>(), [&](auto job) { jobs.push_back(std::move(job)); });
    panel.query();
    EXPECT_FALSE(panel.status()) << "a query under way knows nothing yet";
    ASSERT_EQ(jobs.size(), 1u);

    // Before any answer only the shares' own ports count.
    EXPECT_EQ(panel.ports_for(8765, false, {8766, 8765}), (std::vector<int>{8765, 8766}));
    // The middle entry cannot be read as a number and must be skipped without spoiling the ports
    // around it.
    panel.answered(status({"8770", "not-a-port", "8765"}));
    // A LAN opening replaces the group: what is open stays open.
    EXPECT_EQ(panel.ports_for(8765, false, {8766}), (std::vector<int>{8765, 8766, 8770}));
    // An outside opening takes nothing over from the LAN ports just answered, so 8770 stays out
    // and only the asked port remains.
    EXPECT_EQ(panel.ports_for(8765, true, {}), (std::vector<int>{8765}));

    EXPECT_TRUE(panel.open(8765, false, {8765}));
    EXPECT_TRUE(panel.busy());
    // Refused although it asks for the same port again: being busy is all that counts, and it
    // blocks the closing as well.
    EXPECT_FALSE(panel.open(8765, false, {8765}));
    EXPECT_FALSE(panel.close_wan());
    EXPECT_EQ(jobs.size(), 2u) << "a refused change starts no job";
    // Reports the first change as finished, which is what ends the busy state. It starts no query
    // by itself, so the closing after it is job 3; querying again is left to the panel's owner.
    panel.changed();
    EXPECT_TRUE(panel.close_wan());
    EXPECT_EQ(jobs.size(), 3u);
}

}  // namespace
