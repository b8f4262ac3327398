// The notification-area icon: its summary of all shares, its events through
// the queue, and the close button that hides the window while sharing goes on.
#include <gtest/gtest.h>

#include "app_fixture.hpp"

namespace {

using namespace zv_test;
using zenvel::IconView;
using zenvel::TrayCommand;

// The last entry of ui.icons is the icon as it now stands, and ui.balloons holds what was
// announced. Commands go through click(), because a posted command has no effect until the app
// polls; window actions are called on the app directly.
class Tray : public AppTest {
protected:
    // The icon's thread posts; the pump hands it over.
    void click(TrayCommand command) {
        ui.tray_callback(command);
        app->poll();
    }
};

TEST_F(Tray, TheIconSummarisesEveryShare) {
    // Starting stopped gives the icon's idle state first. The text then goes from "--" with no
    // share running to "QR" with one and to the count with more.
    stored.autostart = false;
    auto& a = start();
    EXPECT_EQ(ui.icons.back(), (IconView{"--", "#6f6c65", "Zenvel：已停止分享"}));
    a.start_server();
    const std::string one = "分享 1 192.168.1.20:" + std::to_string(a.cur().port());
    EXPECT_EQ(ui.icons.back(), (IconView{"QR", "#3d9a50", "Zenvel：分享中\u3000" + one}));
    auto* s2 = a.new_share(folder("two"));
    const std::string two = "分享 2 192.168.1.20:" + std::to_string(s2->port());
    EXPECT_EQ(ui.icons.back(), (IconView{"2", "#3d9a50", "Zenvel：分享中\u3000" + one + "；" + two}));
    // 82800 seconds are 23 hours, so 09:00 tomorrow means that BASE is 10:00 today. The timer goes
    // to share 2 because it is the one shown.
    ASSERT_TRUE(a.set_timer(std::nullopt, BASE + 82800, false));  // share 2 until tomorrow 09:00
    EXPECT_EQ(ui.icons.back().tooltip, "Zenvel：分享中\u3000" + one + "；" + two + " 到明天 09:00");
    a.stop_share(*s2);
    EXPECT_EQ(ui.icons.back().tooltip, "Zenvel：分享中\u3000" + one);
    // The share keeps running when the address disappears, so the icon warns with "!" in amber
    // instead of showing the stopped state.
    ops->lan = {};
    a.watch_ips();
    EXPECT_EQ(ui.icons.back(), (IconView{"!", "#c08a2a", "Zenvel：分享中\u3000分享 1 沒有 IP"}));
}

TEST_F(Tray, TheTooltipIsCutAt120Characters) {
    // A long address and a deadline on five shares make the text too long. With four-digit ports
    // each share takes 35 characters, which with four separators and the 11 of the heading comes
    // to 190.
    ops->lan = {lan_ip("192.168.100.200")};
    auto& a = start();
    for (int n = 2; n <= 5; ++n) a.new_share(folder("p" + std::to_string(n)));
    for (int n = 1; n <= 5; ++n) {
        a.switch_(*a.share(n));
        ASSERT_TRUE(a.set_timer(std::nullopt, BASE + 82800, false));
    }
    // Decoded first, because the limit counts characters, and the Chinese ones take three bytes
    // each in UTF-8.
    const std::u32string tip = zv_core::utf8_decode(ui.icons.back().tooltip);
    EXPECT_EQ(tip.size(), 120u);
    EXPECT_EQ(ui.icons.back().text, "5");
    EXPECT_EQ(ui.icons.back().tooltip.rfind("Zenvel：分享中\u3000分享 1 192.168.100.200:" +
                                                std::to_string(a.share(1)->port()) + " 到明天 09:00；",
                                            0),
              0u);
}

TEST_F(Tray, CloseHidesWithOneBalloonPerRun) {
    auto& a = start();
    a.on_close();
    EXPECT_TRUE(a.hidden());
    EXPECT_TRUE(a.cur().running());
    EXPECT_FALSE(ui.ended);
    ASSERT_EQ(ui.balloons.size(), 1u);
    EXPECT_EQ(ui.balloons[0], (Dialog{"Zenvel還在" + TRAY_WORD, "分享照常進行。點" + TRAY_WORD + "圖示打開；右鍵 →「結束」才會真的關掉。"}));
    EXPECT_TRUE(a.told_tray());
    click(TrayCommand::show_window);
    EXPECT_FALSE(a.hidden());
    // The second hiding adds no balloon, since told_tray() remembers that this run has already
    // explained it.
    a.on_close();
    EXPECT_TRUE(a.hidden());
    EXPECT_EQ(ui.balloons.size(), 1u);
}

TEST_F(Tray, CloseQuitsWithoutTheOptionOrWithoutAnIcon) {
    for (const bool with_icon : {true, false}) {
        ui = FakeUi();
        // Each pass takes away one of the two conditions for hiding: first the option, then the
        // icon. Lacking either one, closing quits.
        stored.close_to_tray = !with_icon;  // with the icon, the option is off
        auto& a = start(with_icon);
        a.on_close();
        EXPECT_TRUE(ui.ended);
        EXPECT_FALSE(a.cur().running());
        EXPECT_TRUE(ui.balloons.empty());
        app.reset();
    }
}

// The icon's start/stop stops every running share and starts again just
// those, saying that their addresses changed; it tells only while hidden.
TEST_F(Tray, StartStopRestoresWhatWasRunning) {
    auto& a = start();
    a.new_share(folder("two"));
    a.new_share(folder("three"));
    // Stopped before the icon's command, so share 2 is not among those to be restored.
    a.stop_share(*a.share(2));
    const std::string old_code = a.share(3)->token;
    click(TrayCommand::toggle_sharing);  // visible: no balloon
    for (const auto& sh : a.shares()) EXPECT_FALSE(sh->running()) << sh->name();
    EXPECT_TRUE(ui.balloons.empty());

    a.on_close();
    // Drops the balloon that on_close() has just shown, leaving only those of the commands below.
    ui.balloons.clear();
    click(TrayCommand::toggle_sharing);
    EXPECT_TRUE(a.share(1)->running());
    EXPECT_FALSE(a.share(2)->running()) << "it was not running before";
    EXPECT_TRUE(a.share(3)->running());
    // Each stop retires the pass code, which is why the balloon asks phones to scan again.
    EXPECT_NE(a.share(3)->token, old_code);
    EXPECT_EQ(ui.balloons.back(), (Dialog{"Zenvel", "分享 1、分享 3：分享中，網址換新了，手機要重新掃 QR Code。"}));
    click(TrayCommand::toggle_sharing);
    EXPECT_EQ(ui.balloons.back(), (Dialog{"Zenvel", "已停止全部分享，手機連不進來。"}));
    EXPECT_EQ(ui.icons.back(), (IconView{"--", "#6f6c65", "Zenvel：已停止分享"}));

    // Shares stopped in the window since: the icon starts the one shown.
    click(TrayCommand::toggle_sharing);
    // This stop comes from the window and not from the icon, so shares 1 and 3 are not brought
    // back. The next command starts share 2, the one shown.
    a.stop_all();
    a.switch_(*a.share(2));
    click(TrayCommand::toggle_sharing);
    EXPECT_TRUE(a.share(2)->running());
    EXPECT_FALSE(a.share(1)->running());
    EXPECT_EQ(ui.balloons.back(), (Dialog{"Zenvel", "分享 2：分享中，手機可以連進來。"}));
    click(TrayCommand::toggle_sharing);
    fs::remove_all(u8(folder("two")));
    // A file in place of the folder keeps the pool from being created again, so the start fails.
    // The folder has to be removed first, since a file cannot be written over it.
    write_file(u8(folder("two")), "a file where the folder was");
    click(TrayCommand::toggle_sharing);
    EXPECT_EQ(ui.balloons.back(), (Dialog{"Zenvel", "沒有開始分享。"}));
}

TEST_F(Tray, MenuCommands) {
    auto& a = start();
    // Set directly instead of through on_close(), which would also show its balloon.
    ui.hidden_ = true;
    click(TrayCommand::show_window);
    EXPECT_FALSE(a.hidden());
    EXPECT_EQ(ui.shows, 1);
    click(TrayCommand::open_pool);
    EXPECT_EQ(ops->opened_folders, std::vector<std::string>{stored.pool});
    click(TrayCommand::about);
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_EQ(ui.notices[0].title, "關於 Zenvel");
    const std::string& about = ui.notices[0].text;
    // The version is joined to the strings around it by the compiler, so the macro must be a
    // string literal.
    EXPECT_EQ(about.rfind("Zenvel " ZENVEL_TEST_VERSION "\n", 0), 0u) << about;
    EXPECT_NE(about.find("MIT 授權　© The Zenvel developers"), std::string::npos);
    EXPECT_NE(about.find("設定檔：" + zv_core::path_utf8(zv_core::settings_path())), std::string::npos);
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
    // The event is put into the share's queue without a real upload, and poll() delivers it. Even
    // with the window hidden, no balloon may appear when there is no icon.
    a.cur().server.event(zv_core::UploadEvent{"192.168.1.5", "x", 1, false});
    a.poll();
    EXPECT_TRUE(ui.balloons.empty());
}

// A toolkit's menu reports an entry by its number; a number the menu does
// not hold (a separator's, or none at all) is no command.
TEST(TrayMenu, NumbersBackToCommands) {
    // Entries without a command are skipped. For the others the menu number is the command's own
    // value, and it must lead back to the same command.
    for (const auto& entry : zenvel::TRAY_MENU) {
        if (entry.command) {
            EXPECT_EQ(zenvel::menu_command(static_cast<int>(*entry.command)), entry.command);
        }
    }
    for (const int id : {0, 5, 7, -1}) EXPECT_EQ(zenvel::menu_command(id), std::nullopt) << id;
}

}  // namespace
