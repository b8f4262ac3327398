// The records the window applies: tabs and heading, the locked controls,
// the state row, the devices line, the QR area and the IP hint.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "zv_core/address/share_address.hpp"

namespace {

using namespace zv_test;
using zenvel::LogTag;
using zenvel::HintView;

class View : public AppTest {};

TEST_F(View, OneShareThenTwo) {
    auto& a = start();
    // Built before autostart; the refresh after it brings the live state.
    const auto& one = ui.body();
    EXPECT_EQ(one.tabs, (std::vector<zenvel::TabView>{{1, "分享 1（停）", true}}));
    EXPECT_EQ(ui.view().tabs, (std::vector<zenvel::TabView>{{1, "分享 1", true}}));
    EXPECT_EQ(one.heading, "分享狀態");
    EXPECT_FALSE(one.close_share_button);
    EXPECT_TRUE(one.new_share_enabled);
    EXPECT_EQ(one.settings_file, "設定檔：" + zv_core::path_utf8(zv_core::settings_path()));
    EXPECT_EQ(one.steps, "① 手機連上和電腦同一個網路（同一台分享器的 Wi-Fi）\n② 打開手機相機掃這個 QR Code\n③ 點跳出來的網址，就能上傳／下載");
    EXPECT_EQ(one.timer_choices, (std::vector<std::string>{"10 分鐘", "30 分鐘", "1 小時", "2 小時", "4 小時", "8 小時", "指定時刻…"}));
    EXPECT_EQ(one.timer_choice, "1 小時");
    EXPECT_FALSE(one.timer_enabled);
    EXPECT_TRUE(ui.view().timer_enabled);
    EXPECT_EQ(ui.view().timer, (zenvel::TimerView{"設了就鎖定", "TEXT_FAINT", false}));
    EXPECT_TRUE(one.autostart);
    EXPECT_TRUE(one.close_to_tray);
    EXPECT_FALSE(one.allow_delete);
    EXPECT_EQ(one.pool_path, stored.pool);

    a.new_share(folder("two"));
    const auto& two = ui.body();
    EXPECT_EQ(two.heading, "「分享 2」的狀態");
    EXPECT_TRUE(two.close_share_button);
    EXPECT_EQ(two.tabs, (std::vector<zenvel::TabView>{{1, "分享 1", false}, {2, "分享 2", true}}));
}

TEST_F(View, StateRowDevicesAndQrOfARunningShare) {
    auto& a = start();
    auto& v = ui.view();
    EXPECT_EQ(v.devices, "還沒有手機連進來");
    EXPECT_EQ(v.state_colour, "TEXT");
    EXPECT_EQ(v.qr.modules, zv_core::qr_modules(v.url));
    EXPECT_GT(v.qr.modules.side, 0);
    EXPECT_EQ(v.qr.text, "");
    a.cur().server.event(zv_core::VisitEvent{"192.168.1.50", "Android"});
    a.cur().server.event(zv_core::VisitEvent{"192.168.1.51", "iPhone"});
    a.poll();
    EXPECT_EQ(ui.view().devices, "這次連過的手機：Android 手機（192.168.1.50）、iPhone（192.168.1.51）");
    a.copy_url();
    EXPECT_EQ(ui.clipboard, ui.view().url);
    EXPECT_EQ(ui.lines.back(), (LogLine{"已複製網址：" + ui.view().url, LogTag::dim}));
}

TEST_F(View, CopyDoesNothingWithoutAnAddress) {
    stored.autostart = false;
    auto& a = start();
    const auto count = ui.lines.size();
    a.copy_url();
    EXPECT_EQ(ui.clipboard, "");
    EXPECT_EQ(ui.lines.size(), count);
}

TEST_F(View, IpHintFollowsTheChannelAndTheChosenAddress) {
    struct Case {
        const char* what;
        std::string channel;
        std::vector<zv_core::IpRecord> list;
        HintView hint;
    };
    const std::string several = "有好幾個 IP：手機掃了打不開時，換一個 IP 試試（要選和手機同一個網段的）。";
    const std::string virt = "⚠這個IP 是虛擬網卡（VPN／虛擬機）的，手機通常連不到；請改選實體網路卡的 IP。";
    const Case cases[] = {
        {"ppp cgnat", "ppp", {ppp_ip("100.70.1.2", true)},
         {"⚠業者給這條寬頻的是內部 IP（100.70.1.2），外面的手機連不進來。請改用區網通道，或向業者申請實體 IP。", "WARN"}},
        {"ppp public", "ppp", {ppp_ip("118.166.10.20")},
         {"⚠外網通道：知道網址的人在哪裡都連得到，傳輸沒加密，用完請停止分享。重撥換 IP 時 QR Code 會自動換新。", "WARN"}},
        {"ppp none", "ppp", {}, {}},
        {"lan virtual first", "lan", {lan_ip("172.20.0.1", "vEthernet", "other", true), lan_ip("192.168.1.20")}, {virt, "WARN"}},
        {"lan several", "lan", {lan_ip("192.168.1.20"), lan_ip("172.20.0.1", "vEthernet", "other", true)}, {several, "TEXT_FAINT"}},
        {"lan one", "lan", {lan_ip("192.168.1.20")}, {}},
        {"lan none", "lan", {}, {}},
    };
    for (const auto& c : cases) {
        ui = FakeUi();
        stored.channel = c.channel;
        (c.channel == "ppp" ? ops->ppp : ops->lan) = c.list;
        start();
        EXPECT_EQ(ui.view().hint, c.hint) << c.what;
        app.reset();
    }
}

TEST_F(View, PickingTheVirtualAddressTurnsTheHintIntoAWarning) {
    ops->lan = {lan_ip("192.168.1.20"), lan_ip("172.20.0.1", "vEthernet (Default Switch)", "other", true)};
    auto& a = start();
    EXPECT_EQ(ui.view().hint.colour, "TEXT_FAINT");
    a.pick_ip("172.20.0.1（vEthernet (Default Switch)・其他・虛擬網卡）");
    EXPECT_EQ(ui.view().hint.colour, "WARN");
    EXPECT_EQ(ui.view().url.rfind("http://172.20.0.1:", 0), 0u);
}

TEST_F(View, TheDeleteCheckBoxGoesToTheServerAtOnce) {
    auto& a = start();
    a.toggle_option(zenvel::Option::allow_delete, true);
    EXPECT_TRUE(a.cur().server.allow_delete());
    EXPECT_TRUE(saved().allow_delete);
    EXPECT_EQ(ui.lines.back(), (LogLine{"手機刪除檔案：允許（丟" + TRASH_WORD + "）", LogTag::dim}));
    a.toggle_option(zenvel::Option::allow_delete, false);
    EXPECT_FALSE(a.cur().server.allow_delete());
    EXPECT_FALSE(saved().allow_delete);
    EXPECT_EQ(ui.lines.back().text, "手機刪除檔案：不允許");
    const auto count = ui.lines.size();
    a.toggle_option(zenvel::Option::autostart, false);
    a.toggle_option(zenvel::Option::close_to_tray, false);
    EXPECT_FALSE(saved().autostart);
    EXPECT_FALSE(saved().close_to_tray);
    EXPECT_EQ(ui.lines.size(), count);
}

TEST_F(View, AFailedSettingsWriteIsLogged) {
    auto& a = start();
    // A file where the settings folder should be: every later save fails.
    fs::remove_all(zv_core::settings_path().parent_path());
    write_file(zv_core::settings_path().parent_path(), "in the way");
    a.toggle_option(zenvel::Option::autostart, false);
    const auto line = ui.line_with("設定存不起來：");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->tag, LogTag::err);
    EXPECT_GT(line->text.size(), std::string("設定存不起來：").size());
    EXPECT_FALSE(a.settings().autostart);  // in effect for this run
}

}  // namespace
