// Address channels: choices repaired from each scan, share 1's choices in
// the settings, switching, picking, re-detecting, and the 5 s watch.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "zenvel/view/labels.hpp"

namespace {

using namespace zv_test;
using zenvel::LogTag;

// The base constructor has already set a single LAN address. This one replaces it with a real and
// a virtual adapter, before start() makes the controller scan.
class Address : public AppTest {
protected:
    Address() { ops->lan = {lan_ip("192.168.1.20"), lan_ip("172.20.0.1", "vEthernet (Default Switch)", "other", true)}; }
    // Reads the port and the token from the current share at the moment of the call, so start()
    // must have run.
    std::string url_of(const std::string& ip) {
        return "http://" + ip + ":" + std::to_string(app->cur().server.port()) + "/?k=" + app->cur().token;
    }
};

// The label is the address, then adapter name, kind and any remarks in brackets. The virtual flag
// adds a remark, and so does a true last argument of ppp_ip; plain records have none.
TEST(IpLabel, AddressAdapterAndKind) {
    const std::pair<zv_core::IpRecord, const char*> cases[] = {
        {lan_ip("192.168.1.20"), "192.168.1.20（Wi-Fi・Wi-Fi）"},
        {lan_ip("172.20.0.1", "vEthernet (Default Switch)", "other", true),
         "172.20.0.1（vEthernet (Default Switch)・其他・虛擬網卡）"},
        {lan_ip("10.0.0.5", "乙太網路", "ethernet"), "10.0.0.5（乙太網路・有線）"},
        {ppp_ip("118.166.10.20"), "118.166.10.20（HiNet・寬頻外網）"},
        {ppp_ip("100.70.1.2", true), "100.70.1.2（HiNet・寬頻外網・業者內部 IP）"},
    };
    for (const auto& [record, label] : cases) EXPECT_EQ(zenvel::ip_label(record), label);
}

// Nothing is stored beforehand, so the first address scanned is chosen, shown and written to the
// settings.
TEST_F(Address, StartUpChoosesTheFirstAddressAndStoresIt) {
    auto& a = start();
    EXPECT_EQ(saved().ip, "192.168.1.20");
    EXPECT_EQ(ui.view().url, url_of("192.168.1.20"));
    EXPECT_EQ(ui.body().ip_entries,
              (std::vector<std::string>{"192.168.1.20（Wi-Fi・Wi-Fi）",
                                        "172.20.0.1（vEthernet (Default Switch)・其他・虛擬網卡）"}));
    EXPECT_EQ(ui.body().ip_selected, "192.168.1.20（Wi-Fi・Wi-Fi）");
    EXPECT_EQ(a.sel_ip(a.cur()), "192.168.1.20");
}

TEST_F(Address, AStoredChoiceThatIsStillPresentIsKept) {
    // Must be set before start(), which writes stored to the settings file the controller reads.
    stored.ip = "172.20.0.1";
    auto& a = start();
    EXPECT_EQ(a.sel_ip(a.cur()), "172.20.0.1");
    EXPECT_EQ(saved().ip, "172.20.0.1");
}

// Takes one share through a redial, a dropped line, a new address and a manual re-detect, then
// back to LAN. Each step builds on the address left by the one before, and the broadband choice is
// saved in ip_ppp, apart from the LAN choice in ip.
TEST_F(Address, BroadbandChannelFollowsRedialsAndDrops) {
    auto& a = start();
    ops->ppp = {ppp_ip("118.166.10.20")};
    a.set_channel("ppp");
    EXPECT_EQ(saved().channel, "ppp");
    EXPECT_EQ(saved().ip_ppp, "118.166.10.20");
    EXPECT_EQ(ui.lines.back(), (LogLine{"改用寬頻（PPPoE）外網通道：118.166.10.20", LogTag::warn}));
    EXPECT_EQ(ui.view().url, url_of("118.166.10.20"));
    // Compares only the first step, the text up to the first line break.
    EXPECT_EQ(ui.body().steps.substr(0, ui.body().steps.find('\n')), "① 手機用行動網路（4G／5G）或任何 Wi-Fi 都可以");

    ops->ppp = {ppp_ip("114.45.6.7")};
    ui.hidden_ = true;  // in the tray: a balloon says it too
    EXPECT_TRUE(a.watch_ips());
    ui.hidden_ = false;
    EXPECT_EQ(ui.line_with("IP 換了"),
              (LogLine{"⚠ IP 換了：118.166.10.20 → 114.45.6.7，手機請重新掃描 QR Code。", LogTag::warn}));
    EXPECT_EQ(ui.balloons.back(), (Dialog{"Zenvel：網址變了", "IP 換了：118.166.10.20 → 114.45.6.7，手機請重新掃描 QR Code。"}));
    EXPECT_EQ(saved().ip_ppp, "114.45.6.7");
    EXPECT_EQ(ui.view().url, url_of("114.45.6.7"));
    // A second watch with the same addresses reports no change and must not rebuild the window.
    const auto builds = ui.builds.size();
    EXPECT_FALSE(a.watch_ips());
    EXPECT_EQ(ui.builds.size(), builds);

    ops->ppp = {};
    EXPECT_TRUE(a.watch_ips());
    EXPECT_EQ(ui.lines.back(), (LogLine{"⚠ 寬頻連線不見了（114.45.6.7），手機暫時連不進來。", LogTag::warn}));
    EXPECT_EQ(ui.view().url, "");
    // rfind with position 0 equal to 0 means "starts with", so the rest of the message is left
    // open.
    EXPECT_EQ(ui.view().qr.text.rfind("寬頻（PPPoE）沒有撥上", 0), 0u);
    EXPECT_EQ(ui.body().ip_entries, std::vector<std::string>{"（寬頻沒有撥上）"});

    ops->ppp = {ppp_ip("61.230.1.1")};
    EXPECT_TRUE(a.watch_ips());
    EXPECT_EQ(ui.lines.back(), (LogLine{"找到 IP：61.230.1.1，可以掃描了。", LogTag::ok}));

    ops->ppp = {ppp_ip("100.70.1.2", true)};
    a.reload_ips();
    EXPECT_EQ(a.sel_ip(a.cur()), "100.70.1.2");
    EXPECT_EQ(ui.lines.back(), (LogLine{"找到 1 個寬頻 IP，IP 變了，請手機重新掃描。", LogTag::dim}));

    a.set_channel("lan");
    EXPECT_EQ(a.sel_ip(a.cur()), "192.168.1.20");  // the earlier LAN choice comes back
    EXPECT_EQ(ui.lines.back(), (LogLine{"改用區網通道（同一個 Wi-Fi）：192.168.1.20", LogTag::dim}));
}

TEST_F(Address, PickingAnAddressStoresItAndLogsEvenWhenUnchanged) {
    auto& a = start();
    // The pick arrives as the label shown in the list, and the bare address is what gets stored.
    a.pick_ip("172.20.0.1（vEthernet (Default Switch)・其他・虛擬網卡）");
    EXPECT_EQ(saved().ip, "172.20.0.1");
    EXPECT_EQ(ui.lines.back(), (LogLine{"改用 IP 172.20.0.1，請手機重新掃描。", LogTag::dim}));
    a.pick_ip("172.20.0.1（vEthernet (Default Switch)・其他・虛擬網卡）");
    EXPECT_EQ(ui.lines.back().text, "改用 IP 172.20.0.1，請手機重新掃描。");
    const auto count = ui.lines.size();
    // The placeholder of an empty list stands for no address, so picking it neither logs nor
    // changes the setting.
    a.pick_ip("（找不到區網 IP）");
    EXPECT_EQ(ui.lines.size(), count);
    EXPECT_EQ(saved().ip, "172.20.0.1");
}

TEST_F(Address, RedetectWithoutAnyLanAddress) {
    auto& a = start();
    ops->lan = {};
    a.reload_ips();
    EXPECT_EQ(ui.lines.back(), (LogLine{"找到 0 個區網 IP，IP 變了，請手機重新掃描。", LogTag::dim}));
    EXPECT_EQ(saved().ip, "");
    EXPECT_EQ(ui.view().qr.text.rfind("找不到這台電腦的區網 IP", 0), 0u);
    EXPECT_EQ(ui.body().ip_entries, std::vector<std::string>{"（找不到區網 IP）"});
    a.reload_ips();
    EXPECT_EQ(ui.lines.back().text, "找到 0 個區網 IP。");
}

// An exception from the scan is treated as an empty list: the address is reported gone, but the
// share keeps running.
TEST_F(Address, AFailingScanCountsAsNoAddress) {
    auto& a = start();
    ops->scan_throws = true;
    EXPECT_TRUE(a.watch_ips());
    EXPECT_EQ(ui.lines.back(), (LogLine{"⚠ 區網 IP不見了（192.168.1.20），手機暫時連不進來。", LogTag::warn}));
    EXPECT_TRUE(a.cur().running());
}

TEST_F(Address, AReorderingRebuildsButKeepsTheChoices) {
    auto& a = start();
    // The order is part of the comparison, so the watch reports a change and rebuilds once. The
    // chosen address is still listed, so nothing is logged.
    std::swap(ops->lan[0], ops->lan[1]);
    const auto count = ui.lines.size();
    const auto builds = ui.builds.size();
    EXPECT_TRUE(a.watch_ips());
    EXPECT_EQ(ui.builds.size(), builds + 1);
    EXPECT_EQ(ui.lines.size(), count);
    EXPECT_EQ(a.sel_ip(a.cur()), "192.168.1.20");
    ops->lan[0].virtual_ = false;  // a new classification alone is no change
    EXPECT_FALSE(a.watch_ips());
}

TEST_F(Address, AStoppedShareThatIsNotShownGetsNoLinesButItsChoiceIsRepaired) {
    auto& a = start();
    auto& s1 = a.cur();
    auto* s2 = a.new_share(folder("two"));
    a.stop_share(*s2);
    // Share 1 has to be the one shown, so that share 2 is both stopped and out of view when the
    // watch runs.
    a.switch_(s1);
    ops->lan = {lan_ip("192.168.1.30")};
    const auto count = ui.lines.size();
    EXPECT_TRUE(a.watch_ips());
    // Both shares lose their address, but only share 1 gets a line. Share 2's stored choice moves
    // to the new address all the same.
    EXPECT_EQ(ui.lines.size(), count + 1);
    EXPECT_EQ(ui.lines.back().text, "[分享 1] ⚠ IP 換了：192.168.1.20 → 192.168.1.30，手機請重新掃描 QR Code。");
    EXPECT_EQ(s2->ip["lan"], "192.168.1.30");
}

TEST_F(Address, WhileLockedTheChannelAndTheAddressStay) {
    auto& a = start();
    ASSERT_TRUE(a.set_timer(30, std::nullopt, false));
    // A broadband address is available, so the channel stays on LAN because of the lock and not
    // for want of an address.
    ops->ppp = {ppp_ip("118.166.10.20")};
    a.set_channel("ppp");
    EXPECT_EQ(a.cur().channel, "lan");
    EXPECT_TRUE(ui.logged("已鎖定到"));
    a.pick_ip("172.20.0.1（vEthernet (Default Switch)・其他・虛擬網卡）");
    EXPECT_EQ(a.sel_ip(a.cur()), "192.168.1.20");
    EXPECT_EQ(saved().channel, "lan");
}

}  // namespace
