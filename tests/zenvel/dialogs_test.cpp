// While one of the controller's dialogs is open the toolkit's timers keep
// firing: queued messages and the address watch wait for the dialog, while
// deadlines still strike.
#include <gtest/gtest.h>

#include "app_fixture.hpp"

namespace {

using namespace zv_test;

class Dialogs : public AppTest {};

TEST_F(Dialogs, MessagesAndTheWatchWaitUntilTheDialogCloses) {
    auto& a = start();
    auto* s2 = a.new_share(folder("two"));
    a.poll();
    std::size_t builds_during = 0;
    ui.during_dialog = [&] {
        ui.tray_callback(zenvel::TrayCommand::quit);  // quit, chosen from the icon meanwhile
        ops->lan = {lan_ip("192.168.1.30")};
        builds_during = ui.builds.size();
        a.pump();
        a.each_five_seconds();
        builds_during = ui.builds.size() - builds_during;
    };
    a.close_share(s2);  // answered No
    EXPECT_FALSE(ui.ended);
    EXPECT_EQ(builds_during, 0u);
    EXPECT_EQ(a.shares().size(), 2u);
    ui.during_dialog = nullptr;
    a.pump();
    EXPECT_TRUE(ui.ended);
}

TEST_F(Dialogs, ADeadlineStrikesWhileADialogIsOpen) {
    auto& a = start();
    auto& s1 = a.cur();
    auto* s2 = a.new_share(folder("two"));
    ASSERT_TRUE(a.set_timer(10, std::nullopt, false));
    a.switch_(s1);
    ui.during_dialog = [&] {
        now = BASE + 600;
        a.each_second();
    };
    a.new_url();  // answered No
    EXPECT_FALSE(s2->running());
    EXPECT_TRUE(ui.logged("[分享 2] ⏰ 時間到，自動停止分享"));
    EXPECT_TRUE(s1.running());
}

}  // namespace
