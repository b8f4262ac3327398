// The notification-area icon: its summary of all shares, its events through
// the queue, and the close button that hides the window while sharing goes on.
#include <gtest/gtest.h>

#include "app_fixture.hpp"

namespace {

using namespace zv_test;
using zenvel::IconView;
using zenvel::TrayCommand;

class Tray : public AppTest {
protected:
    // The icon's thread posts; the pump hands it over.
    void click(TrayCommand command) {
        ui.tray_callback(command);
        app->poll();
    }
};

TEST_F(Tray, TheIconSummarisesEveryShare) {
    stored.autostart = false;
    auto& a = start();
    EXPECT_EQ(ui.icons.back(), (IconView{"--", "#6f6c65", "Zenvel：已停止分享"}));
    a.start_server();
    EXPECT_EQ(ui.icons.back(), (IconView{"QR", "#3d9a50", "Zenvel：分享中\u3000192.168.1.20"}));
    auto* s2 = a.new_share(folder("two"));
    EXPECT_EQ(ui.icons.back(), (IconView{"2", "#3d9a50", "Zenvel：分享中\u3000分享 1 192.168.1.20；分享 2 192.168.1.20"}));
    ASSERT_TRUE(a.set_timer(std::nullopt, BASE + 82800, false));  // share 2 until tomorrow 09:00
    EXPECT_EQ(ui.icons.back().tooltip, "Zenvel：分享中\u3000分享 1 192.168.1.20；分享 2 192.168.1.20 到明天 09:00");
    a.stop_share(*s2);
    EXPECT_EQ(ui.icons.back().tooltip, "Zenvel：分享中\u3000分享 1 192.168.1.20");  // names stay while two exist
    ops->lan = {};
    a.watch_ips();
    EXPECT_EQ(ui.icons.back(), (IconView{"!", "#c08a2a", "Zenvel：分享中\u3000分享 1 沒有 IP"}));
}

TEST_F(Tray, TheTooltipIsCutAt120Characters) {
    ops->lan = {lan_ip("192.168.100.200")};
    auto& a = start();
    for (int n = 2; n <= 5; ++n) a.new_share(folder("p" + std::to_string(n)));
    for (int n = 1; n <= 5; ++n) {
        a.switch_(*a.share(n));
        ASSERT_TRUE(a.set_timer(std::nullopt, BASE + 82800, false));
    }
    const std::u32string tip = zv_core::utf8_decode(ui.icons.back().tooltip);
    EXPECT_EQ(tip.size(), 120u);
    EXPECT_EQ(ui.icons.back().text, "5");
    EXPECT_EQ(ui.icons.back().tooltip.rfind("Zenvel：分享中\u3000分享 1 192.168.100.200 到明天 09:00；", 0), 0u);
}

TEST_F(Tray, CloseHidesWithOneBalloonPerRun) {
    auto& a = start();
    a.on_close();
    EXPECT_TRUE(a.hidden());
    EXPECT_TRUE(a.cur().running());
    EXPECT_FALSE(ui.ended);
    ASSERT_EQ(ui.balloons.size(), 1u);
    EXPECT_EQ(ui.balloons[0], (Dialog{"Zenvel還在右下角", "分享照常進行。點右下角圖示打開；右鍵 →「結束」才會真的關掉。"}));
    EXPECT_TRUE(a.told_tray());
    click(TrayCommand::show_window);
    EXPECT_FALSE(a.hidden());
    a.on_close();
    EXPECT_TRUE(a.hidden());
    EXPECT_EQ(ui.balloons.size(), 1u);
}

TEST_F(Tray, CloseQuitsWithoutTheOptionOrWithoutAnIcon) {
    for (const bool with_icon : {true, false}) {
        ui = FakeUi();
        stored.close_to_tray = !with_icon;  // with the icon, the option is off
        auto& a = start(with_icon);
        a.on_close();
        EXPECT_TRUE(ui.ended);
        EXPECT_FALSE(a.cur().running());
        EXPECT_TRUE(ui.balloons.empty());
        app.reset();
    }
}

TEST_F(Tray, StartStopItemWorksOnAllSharesAndTellsOnlyWhileHidden) {
    auto& a = start();
    a.new_share(folder("two"));
    click(TrayCommand::toggle_sharing);  // visible: no balloon
    EXPECT_FALSE(a.shares()[0]->running());
    EXPECT_FALSE(a.shares()[1]->running());
    EXPECT_TRUE(ui.balloons.empty());

    a.on_close();
    ui.balloons.clear();
    click(TrayCommand::toggle_sharing);  // starts only the current share
    EXPECT_TRUE(a.cur().running());
    EXPECT_FALSE(a.shares()[0]->running());
    EXPECT_EQ(ui.balloons.back(), (Dialog{"Zenvel", "分享中，手機可以連進來。"}));
    click(TrayCommand::toggle_sharing);
    EXPECT_EQ(ui.balloons.back(), (Dialog{"Zenvel", "已停止全部分享，手機連不進來。"}));
    EXPECT_EQ(ui.icons.back(), (IconView{"--", "#6f6c65", "Zenvel：已停止分享"}));
    fs::remove_all(u8(folder("two")));
    write_file(u8(folder("two")), "a file where the folder was");
    click(TrayCommand::toggle_sharing);
    EXPECT_EQ(ui.balloons.back(), (Dialog{"Zenvel", "沒有開始分享。"}));
}

TEST_F(Tray, MenuCommands) {
    auto& a = start();
    ui.hidden_ = true;
    click(TrayCommand::show_window);
    EXPECT_FALSE(a.hidden());
    EXPECT_EQ(ui.shows, 1);
    click(TrayCommand::open_pool);
    EXPECT_EQ(ops->opened_folders, std::vector<std::string>{stored.pool});
    EXPECT_FALSE(ui.ended);
    click(TrayCommand::quit);
    EXPECT_TRUE(ui.ended);
    EXPECT_FALSE(a.cur().running());
}

TEST_F(Tray, WithoutAnIconThereAreNoIconUpdatesAndNoBalloons) {
    auto& a = start(false);
    EXPECT_FALSE(a.tray());
    EXPECT_TRUE(ui.icons.empty());
    ui.hidden_ = true;
    a.cur().server.event(zv_core::UploadEvent{"192.168.1.5", "x", 1, false});
    a.poll();
    EXPECT_TRUE(ui.balloons.empty());
}

// A toolkit's menu reports an entry by its number; a number the menu does
// not hold (a separator's, or none at all) is no command.
TEST(TrayMenu, NumbersBackToCommands) {
    for (const auto& entry : zenvel::TRAY_MENU) {
        if (entry.command) {
            EXPECT_EQ(zenvel::menu_command(static_cast<int>(*entry.command)), entry.command);
        }
    }
    for (const int id : {0, 4, 7, -1}) EXPECT_EQ(zenvel::menu_command(id), std::nullopt) << id;
}

}  // namespace
