// The auto-stop deadline: what it locks, how it counts down on the injected
// clock, and the stop it ends in.
#include <gtest/gtest.h>

#include "app_fixture.hpp"

namespace {

using namespace zv_test;
using zenvel::LogTag;

// Sets deadlines on shares and checks what they refuse, how they count down and how they end. Time
// moves only when a test assigns now, and each_second() then has to be called for the controller
// to act on it, so an hour-long lock takes no waiting. Results are read back from the share
// itself, from the saved settings and from what the fake ui recorded: log lines, dialogs, balloons
// and views.
class Lock : public AppTest {};

TEST_F(Lock, AStoppedShareCannotBeLocked) {
    // Cleared before start(), so the controller comes up with a share that isn't running.
    stored.autostart = false;
    auto& a = start();
    EXPECT_FALSE(a.set_timer(30, std::nullopt, false));
    EXPECT_FALSE(a.cur().expire_at);
    EXPECT_EQ(ui.lines.back(), (LogLine{"要先開始分享，才能設定自動停止。", LogTag::warn}));
    EXPECT_FALSE(ui.body().timer_enabled);
    EXPECT_FALSE(ui.view().timer_enabled);
    EXPECT_EQ(ui.view().timer.text, "分享中才能設");
    a.start_server();  // no rebuild: the refresh enables the timer controls
    EXPECT_TRUE(ui.view().timer_enabled);
    EXPECT_EQ(ui.view().timer.text, "設了就鎖定");
    a.stop_server();
    EXPECT_EQ(ui.view().tabs[0].text, "分享 1（停）");
    EXPECT_FALSE(ui.view().timer_enabled);
}

TEST_F(Lock, LockingRefusesEveryChangeUntilTheDeadlineStopsTheShare) {
    auto& a = start();
    auto& sh = a.cur();
    EXPECT_EQ(ui.view().timer.text, "設了就鎖定");
    // With false as the last argument the lock goes ahead though no yes/no answer is queued.
    // Thirty minutes are 30 * 60 = 1800 seconds after BASE.
    ASSERT_TRUE(a.set_timer(30, std::nullopt, false));
    EXPECT_EQ(*sh.expire_at, BASE + 1800);
    EXPECT_EQ(ui.lines.back(), (LogLine{"🔒 設定 10:30 自動停止（30:00 後），這個分享已鎖定。", LogTag::ok}));
    const auto& body = ui.body();
    EXPECT_TRUE(body.locked);
    EXPECT_EQ(body.tabs[0].text, "分享 1 🔒");
    EXPECT_TRUE(body.timer_choices.empty());
    EXPECT_EQ(body.timer, (zenvel::TimerView{"🔒 已鎖定：10:30 自動停止（還剩 30:00）\n設定都不能改；要提早結束請按「停止分享」",
                                              "WARN", true}));
    EXPECT_FALSE(body.new_url_enabled);
    EXPECT_FALSE(body.pool_buttons_enabled);
    EXPECT_FALSE(body.channel_enabled);
    EXPECT_FALSE(body.ip_enabled);
    EXPECT_FALSE(body.delete_enabled);

    // The pass code and the build count are kept from before the refused calls, to compare with
    // afterwards.
    const std::string code = sh.token;
    const std::size_t builds = ui.builds.size();
    // A ppp address is on offer, so the channel switch below can't fail merely for want of one.
    ops->ppp = {ppp_ip("118.166.10.20")};
    a.new_url(false);
    a.set_pool(folder("elsewhere"));
    a.change_pool();
    a.set_channel("ppp");
    a.toggle_option(zenvel::Option::allow_delete, true);
    EXPECT_FALSE(a.set_timer(120, std::nullopt, false));
    EXPECT_EQ(sh.token, code);
    EXPECT_EQ(sh.pool, stored.pool);
    EXPECT_EQ(sh.channel, "lan");
    EXPECT_FALSE(sh.allow_delete);
    EXPECT_FALSE(sh.server.allow_delete());
    EXPECT_EQ(*sh.expire_at, BASE + 1800);
    EXPECT_TRUE(ops->dir_starts.empty());  // no dialog opens while locked
    // The click has already ticked the box on screen, so the refusal must push the old value back
    // to the ui as well as leave the share alone.
    EXPECT_EQ(ui.checks.back(), (std::pair<zenvel::Option, bool>{zenvel::Option::allow_delete, false}));
    EXPECT_EQ(ui.builds.size(), builds + 1);  // the refused channel switch puts the choice back
    EXPECT_EQ(ui.lines.back(), (LogLine{"🔒 已鎖定到 10:30：不能改；要提早結束請按「停止分享」。", LogTag::warn}));
    // set_pool() has to refuse before it creates the folder; a check made later would leave an
    // empty one behind.
    EXPECT_FALSE(fs::exists(u8(folder("elsewhere"))));

    // 1800 - 600 leaves 1200 seconds, shown as 20:00.
    now = BASE + 600;
    a.each_second();
    EXPECT_TRUE(sh.running());
    EXPECT_NE(ui.timer->text.find("還剩 20:00"), std::string::npos);

    // Half a second before the deadline the lock still holds; at exactly BASE + 1800 the share
    // stops, so the deadline itself counts as reached.
    now = BASE + 1799.5;
    a.each_second();
    EXPECT_TRUE(sh.locked());
    now = BASE + 1800;
    a.each_second();
    EXPECT_FALSE(sh.running());
    EXPECT_FALSE(sh.locked());
    EXPECT_FALSE(sh.expire_at);
    // The stop replaces the pass code and saves the new one, so the old address stays void after a
    // restart too.
    EXPECT_NE(sh.token, code);
    EXPECT_EQ(saved().token, sh.token);
    EXPECT_EQ(ui.line_with("時間到")->text, "⏰ 時間到，自動停止分享：連接埠關閉，舊網址作廢（再開始要重新掃 QR Code）。");
    EXPECT_TRUE(ui.body().new_url_enabled);
    EXPECT_TRUE(ui.body().pool_buttons_enabled);
    EXPECT_TRUE(ui.balloons.empty());  // the window is shown
}

TEST_F(Lock, StoppingByHandEndsTheLockAtOnce) {
    auto& a = start();
    ASSERT_TRUE(a.set_timer(30, std::nullopt, false));
    // Stopping is the one way out of a lock, and it must clear the deadline as well, or the
    // stopped share would still count as locked.
    a.stop_server();
    EXPECT_FALSE(a.cur().running());
    EXPECT_FALSE(a.cur().locked());
    EXPECT_FALSE(a.cur().expire_at);
    EXPECT_FALSE(ui.body().locked);
    EXPECT_TRUE(ui.body().new_url_enabled);
}

TEST_F(Lock, ALockedShareKeepsItsLockWhileAnotherIsShownAndStopsAloneWithABalloon) {
    auto& a = start();
    auto& s1 = a.cur();
    // new_share() makes the new share the current one, so the timer set next lands on the second
    // share. The s1 reference is used after this call, so adding a share must not move the
    // existing ones.
    auto* s2 = a.new_share(folder("two"));
    ASSERT_TRUE(a.set_timer(10, std::nullopt, false));
    a.switch_(s1);
    EXPECT_FALSE(ui.body().locked);
    EXPECT_TRUE(ui.body().new_url_enabled);
    EXPECT_EQ(ui.body().tabs[1].text, "分享 2 🔒");
    // With the window hidden the stop is announced by a balloon; the test with a visible window
    // expects none.
    ui.hidden_ = true;
    now = BASE + 600;
    a.each_second();
    EXPECT_FALSE(s2->running());
    EXPECT_TRUE(s1.running());
    EXPECT_EQ(ui.view().tabs[1].text, "分享 2（停）");
    ASSERT_EQ(ui.balloons.size(), 1u);
    EXPECT_EQ(ui.balloons[0], (Dialog{"Zenvel", "分享 2 時間到，已自動停止分享。"}));
}

TEST_F(Lock, TheDeadlineMustLieMoreThanThirtySecondsAhead) {
    auto& a = start();
    // The limit is exclusive: 30 seconds ahead is refused, 30.25 is accepted.
    EXPECT_FALSE(a.set_timer(std::nullopt, BASE + 30, false));
    EXPECT_EQ(ui.lines.back(), (LogLine{"時間太近了，請設 1 分鐘以後。", LogTag::warn}));
    EXPECT_FALSE(a.cur().expire_at);
    EXPECT_TRUE(a.set_timer(std::nullopt, BASE + 30.25, false));
}

TEST_F(Lock, TheButtonAsksForAClockTimeAndConfirms) {
    auto& a = start();
    // One answer is used up per prompt, in this order: cancelled, empty, not a valid time, valid.
    // Only the third earns a warning.
    ui.text_answers = {std::nullopt, std::string(""), std::string("25:00"), std::string("9:00")};
    a.on_timer_btn("指定時刻…");  // cancelled
    a.on_timer_btn("指定時刻…");  // empty
    EXPECT_TRUE(ui.warnings.empty());
    a.on_timer_btn("指定時刻…");
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.warnings[0], (Dialog{"看不懂時間", "請用「時:分」的寫法，例如 18:30。"}));
    ui.yes_no_answers = {true};
    a.on_timer_btn("指定時刻…");
    // The clock reads 10:00 at BASE, so 9:00 has passed today and means tomorrow: 23 * 3600 =
    // 82800 seconds ahead.
    EXPECT_EQ(a.cur().expire_at, BASE + 82800);
    // Four time prompts and one confirmation, which only the valid time reaches; hence index 4
    // below.
    ASSERT_EQ(ui.questions.size(), 5u);
    EXPECT_EQ(ui.questions[0], (Dialog{"指定時刻", "幾點幾分自動停止？（例如 18:30；今天過了就是明天）"}));
    EXPECT_EQ(ui.questions[4].title, "設定自動停止並鎖定");
    // rfind(..., 0) == 0 tests for a prefix, so the list of locked things after it can change
    // freely.
    EXPECT_EQ(ui.questions[4].text.rfind("「分享 1」會在 明天 09:00 自動停止（23:00:00 後）。\n\n設定後這個分享會鎖定：", 0), 0u);
    EXPECT_NE(ui.icons.back().tooltip.find(" 到明天 09:00"), std::string::npos);
}

TEST_F(Lock, MenuLabelsGiveTheirMinutesAndAnUnknownLabelAnHour) {
    // 10 * 60 = 600 and 8 * 60 * 60 = 28800; a label that isn't known falls back to 60 minutes,
    // 3600.
    const std::pair<const char*, double> cases[] = {{"10 分鐘", 600}, {"8 小時", 28800}, {"別的", 3600}};
    for (const auto& [label, seconds] : cases) {
        // Each pass starts with empty records and one fresh answer. The controller works on this
        // same ui object, which is why app.reset() ends the pass before the object is overwritten.
        ui = FakeUi();
        ui.yes_no_answers = {true};
        auto& a = start();
        a.on_timer_btn(label);
        EXPECT_EQ(a.cur().expire_at, BASE + seconds) << label;
        app.reset();
    }
}

TEST_F(Lock, ANoToTheConfirmationChangesNothing) {
    auto& a = start();
    // No answer is queued, and the fake ui then says no. The single question shows that the
    // refusal came from the confirmation and not from an earlier check.
    a.on_timer_btn("1 小時");
    EXPECT_FALSE(a.cur().expire_at);
    ASSERT_EQ(ui.questions.size(), 1u);
}

}  // namespace
