// Shares through real servers on 127.0.0.1: start-up, stopping with a new
// pass code, renewing the address, several shares side by side, closing,
// numbering, the preferred port, and what quitting leaves in the settings.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "app_fixture.hpp"
#include "http_client.hpp"
#include "test_system.hpp"
#include "zv_core/pool/pool.hpp"

namespace {

using namespace zv_test;
using zenvel::LogTag;
using zenvel::Share;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The header a phone sends once it has been let in, carrying the pass code as the value of zv.
Fields cookie(const std::string& code) {
    return {{"Cookie", "zv=" + code}};
}

// Opens a share the way its QR code does, with the pass code in the query. The tests expect 302
// for the code in use and 403 for a retired one.
int status_of_key(int port, const std::string& code) {
    return request(port, "GET", "/?k=" + code).status;
}

// A test changes the stored settings before start() where it needs others, then drives the app
// directly. Results are checked from three sides: what the window was given (ui), what was written
// to the settings (saved()), and what a real request to the share's port gets back.
class Shares : public AppTest {};

TEST_F(Shares, AutostartRunsShare1OnItsAddressAndSavesWhatLoadingDecided) {
    auto& a = start();
    Share& s1 = a.cur();
    ASSERT_TRUE(s1.running());
    EXPECT_TRUE(fs::is_directory(u8(stored.pool)));
    const int port = s1.server.port();
    EXPECT_EQ(port, stored.port);
    const auto& v = ui.view();
    EXPECT_EQ(v.url, "http://192.168.1.20:" + std::to_string(port) + "/?k=First-Pass-Code1");
    EXPECT_EQ(v.state, "分享中（連接埠 " + std::to_string(port) + "）");
    EXPECT_EQ(v.dot, "up");
    EXPECT_EQ(v.run_text, "停止分享");
    EXPECT_TRUE(v.copy_enabled);
    // Dark modules mean that a QR code was really drawn; a stopped share leaves them empty and
    // shows a text instead.
    EXPECT_FALSE(v.qr.modules.dark.empty());
    EXPECT_EQ(saved().ip, "192.168.1.20");
    EXPECT_EQ(saved().token, "First-Pass-Code1");
    EXPECT_TRUE(ui.logged("▶ 開始分享：http://192.168.1.20:"));
    EXPECT_TRUE(ui.timers_running);
    EXPECT_TRUE(ui.tray_running);
    EXPECT_EQ(status_of_key(port, "First-Pass-Code1"), 302);
}

TEST_F(Shares, WithoutAutostartShare1StaysStopped) {
    stored.autostart = false;
    auto& a = start();
    EXPECT_FALSE(a.cur().running());
    const auto& v = ui.view();
    EXPECT_EQ(v.state, "已停止，手機連不進來");
    EXPECT_EQ(v.state_colour, "ERR");
    EXPECT_EQ(v.dot, "down");
    EXPECT_EQ(v.run_text, "開始分享");
    EXPECT_EQ(v.qr.text, "分享已停止\n\n按「開始分享」");
    EXPECT_TRUE(v.qr.modules.dark.empty());
    EXPECT_EQ(v.url, "");
    EXPECT_FALSE(v.copy_enabled);
    EXPECT_EQ(v.devices, "");
}

TEST_F(Shares, FirstStartWithoutASettingsFileWritesOneWithANewPassCodeAndTheDefaultPool) {
    // Both home variables point into the temporary folder, HOME for Linux and USERPROFILE for
    // Windows, so a default pool under the user's home does not land in the real one.
    ScopedEnv home_var("HOME", zv_core::path_utf8(home.path() / "home"));
    ScopedEnv profile("USERPROFILE", zv_core::path_utf8(home.path() / "home"));
    zenvel::AppOptions options;
    options.sync = true;
    options.clock = [this] { return now; };
    // Built directly instead of through start(), because this run must find no settings file.
    app = std::make_unique<zenvel::ZVApp>(ui, ops, options);
    const auto file = saved();
    EXPECT_TRUE(fs::exists(zv_core::settings_path()));
    EXPECT_EQ(file.token, app->cur().token);
    EXPECT_EQ(file.token.size(), 12u);
    EXPECT_EQ(file.pool, zv_core::path_utf8(zv_core::default_pool()));
    EXPECT_TRUE(fs::is_directory(zv_core::default_pool()));
    EXPECT_TRUE(app->cur().running()) << (ui.lines.empty() ? "" : ui.lines.back().text);  // autostart is on by default
}

TEST_F(Shares, StopCutsKeptAliveConnectionsAndRetiresThePassCode) {
    auto& a = start();
    Share& s1 = a.cur();
    const int port = s1.server.port();
    // Both connections finish a request before the stop, so they are open and idle when it comes.
    // They are the 2 that the log line counts.
    RawClient first(port), second(port);
    for (RawClient* c : {&first, &second}) {
        c->send(request_text("GET", "/api/list", cookie("First-Pass-Code1")));
        ASSERT_EQ(c->read().status, 200);
    }
    a.stop_server();
    EXPECT_FALSE(s1.running());
    const auto line = ui.line_with("■ 已停止分享");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "■ 已停止分享：連接埠關閉、切斷 2 條手機連線，舊網址作廢（再開始要重新掃 QR Code）。");
    EXPECT_EQ(line->tag, LogTag::warn);
    EXPECT_TRUE(first.closed_by_server());
    // The pass code is replaced at the stop, not at the next start, and the share, its server and
    // the settings must agree on the new one.
    EXPECT_NE(s1.token, "First-Pass-Code1");
    EXPECT_EQ(s1.server.token(), s1.token);
    EXPECT_EQ(saved().token, s1.token);
    EXPECT_TRUE(ui.view().qr.modules.dark.empty());
    EXPECT_EQ(ui.view().state, "已停止，手機連不進來");

    // Nothing open: the stop line has no count.
    ASSERT_TRUE(a.start_server());
    a.stop_server();
    EXPECT_EQ(ui.lines.back().text, "■ 已停止分享：連接埠關閉，舊網址作廢（再開始要重新掃 QR Code）。");

    ASSERT_TRUE(a.start_server());
    // The first code must fail both as a key and as a cookie, so a phone that was let in before
    // the stop cannot carry on with what it kept.
    EXPECT_EQ(status_of_key(s1.server.port(), "First-Pass-Code1"), 403);
    EXPECT_EQ(request(s1.server.port(), "GET", "/api/list", cookie("First-Pass-Code1")).status, 403);
    EXPECT_EQ(status_of_key(s1.server.port(), s1.token), 302);
    EXPECT_NE(ui.view().url.find(s1.token), std::string::npos);
}

// With no transfer under way the button stops the share without a question, so no answer has to be
// prepared here.
TEST_F(Shares, TheRunButtonTogglesTheShownShare) {
    auto& a = start();
    a.toggle_server();
    EXPECT_FALSE(a.cur().running());
    EXPECT_EQ(ui.view().run_text, "開始分享");
    a.toggle_server();
    EXPECT_TRUE(a.cur().running());
    EXPECT_EQ(ui.view().run_text, "停止分享");
}

TEST_F(Shares, NewAddressChangesThePassCodeEverywhereOnlyWhenConfirmed) {
    auto& a = start();
    Share& s1 = a.cur();
    a.new_url();  // the question is answered No
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].title, "換新網址");
    EXPECT_EQ(s1.token, "First-Pass-Code1");

    // The device is planted by hand to show that renewing empties the list. Passing false skips
    // the question.
    s1.devices.emplace_back("192.168.1.50", "iPhone");
    a.new_url(false);
    EXPECT_NE(s1.token, "First-Pass-Code1");
    EXPECT_EQ(s1.server.token(), s1.token);
    // Unlike a stop, renewing leaves the server running and swaps only its pass code.
    EXPECT_TRUE(s1.running());
    EXPECT_TRUE(s1.devices.empty());
    EXPECT_NE(ui.view().url.find("/?k=" + s1.token), std::string::npos);
    EXPECT_EQ(saved().token, s1.token);
    EXPECT_EQ(ui.lines.back(), (LogLine{"已換新網址，之前的 QR Code 失效了。", LogTag::warn}));
    EXPECT_EQ(status_of_key(s1.server.port(), "First-Pass-Code1"), 403);
}

TEST_F(Shares, TwoSharesKeepTheirPoolsAndPassCodesApart) {
    auto& a = start();
    Share& s1 = a.cur();
    const std::string pool2 = folder("second pool");
    Share* s2 = a.new_share(pool2);
    ASSERT_TRUE(s2);
    EXPECT_EQ(a.shares().size(), 2u);
    // A new share becomes the one shown, so the view checked below is that of share 2.
    EXPECT_EQ(&a.cur(), s2);
    EXPECT_EQ(s2->sid, 2);
    ASSERT_TRUE(s2->running());
    EXPECT_TRUE(s1.running());
    EXPECT_NE(s2->server.port(), s1.server.port());
    EXPECT_NE(s2->token, s1.token);
    EXPECT_TRUE(fs::is_directory(u8(pool2)));
    EXPECT_EQ(ui.view().pool_path, pool2);
    EXPECT_NE(ui.view().url.find("/?k=" + s2->token), std::string::npos);
    ASSERT_EQ(ui.body().tabs.size(), 2u);
    EXPECT_EQ(ui.body().tabs[0], (zenvel::TabView{1, "分享 1", false}));
    EXPECT_EQ(ui.body().tabs[1], (zenvel::TabView{2, "分享 2", true}));
    EXPECT_TRUE(ui.logged("[分享 2] ＋ 新增「分享 2」：分享池 " + pool2 + "（原本的分享照常）"));
    EXPECT_EQ(saved().pool, stored.pool);  // share 2 is never stored

    const Response up = request(s2->server.port(), "PUT", "/api/up?dir=&name=photo.jpg", cookie(s2->token), "abcd");
    EXPECT_EQ(up.status, 200);
    // Browsers keep cookies by host and not by port, so share 1's cookie can reach share 2's
    // server on the same address. It has to be refused there.
    EXPECT_EQ(request(s2->server.port(), "GET", "/api/list", cookie(s1.token)).status, 403);
    EXPECT_EQ(entries(u8(pool2)), std::vector<std::string>{"photo.jpg"});
    EXPECT_TRUE(entries(u8(stored.pool)).empty());
    // The upload reaches the log only when the app polls its events. The 4 B in the line is the
    // length of "abcd".
    a.poll();
    EXPECT_EQ(ui.line_with("上傳了"), (LogLine{"[分享 2] ⬆ 手機 上傳了「photo.jpg」（4 B）", LogTag::ok}));
}

TEST_F(Shares, ClosingAsksOnlyForARunningShareAndGivesTheNumberAgain) {
    auto& a = start();
    Share* s2 = a.new_share(folder("two"));
    ASSERT_TRUE(s2);
    a.close_share(s2);  // the question is answered No
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], (Dialog{"關閉分享 2", "關閉「分享 2」？\n\n這個分享會停止，網址作廢；分享池資料夾裡的檔案不會動。"}));
    EXPECT_EQ(a.shares().size(), 2u);

    // Stopping first removes the reason to ask: a stopped share has no working address left to
    // lose.
    a.stop_share(*s2);
    a.close_share(s2);  // stopped: no question
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(a.shares().size(), 1u);
    EXPECT_EQ(a.cur().sid, 1);
    EXPECT_EQ(ui.body().tabs.size(), 1u);
    EXPECT_EQ(ui.lines.back(), (LogLine{"已關閉「分享 2」。", LogTag::dim}));
    // Closing gives up the share but leaves its pool folder on disk.
    EXPECT_TRUE(fs::is_directory(u8(folder("two"))));

    Share* again = a.new_share(folder("again"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sid, 2);
    a.close_share(again, false);
    EXPECT_EQ(a.shares().size(), 1u);
    a.close_share(&a.cur(), false);  // share 1 is never closed
    EXPECT_EQ(a.shares().size(), 1u);
}

TEST_F(Shares, AtMostFiveShares) {
    auto& a = start();
    // Counting begins at 2 because start() has already made share 1.
    for (int n = 2; n <= 5; ++n) {
        EXPECT_TRUE(ui.body().new_share_enabled);
        ASSERT_TRUE(a.new_share(folder("pool" + std::to_string(n))));
    }
    EXPECT_FALSE(ui.body().new_share_enabled);
    EXPECT_EQ(a.new_share(folder("pool6")), nullptr);
    EXPECT_EQ(a.shares().size(), 5u);
    // new_share() creates a missing pool folder when it succeeds, so the absence of this one shows
    // that the limit is checked before the disk is touched.
    EXPECT_FALSE(fs::exists(u8(folder("pool6"))));
}

TEST_F(Shares, AWholeDriveIsRefusedForANewShare) {
    auto& a = start();
    // The refusal comes as a warning and not as a question, so there is no answer that would let
    // the drive through.
    EXPECT_EQ(a.new_share(ON_WINDOWS ? "C:\\" : "/"), nullptr);
    ASSERT_EQ(ui.warnings.size(), 1u);
    EXPECT_EQ(ui.warnings[0].title, "不能用這個資料夾");
    EXPECT_EQ(a.shares().size(), 1u);
}

TEST_F(Shares, NewShareAsksForAFolderNextToTheCurrentPool) {
    auto& a = start();
    EXPECT_EQ(a.new_share(), nullptr);  // the dialog was cancelled
    ASSERT_EQ(ops->dir_starts.size(), 1u);
    // The dialog opens in the folder that holds the current pool, not in the pool itself.
    EXPECT_EQ(ops->dir_starts[0], zv_core::path_utf8(home.path()));
    ops->dir_answers = {folder("chosen")};
    Share* s2 = a.new_share();
    ASSERT_TRUE(s2);
    EXPECT_EQ(s2->pool, folder("chosen"));
}

TEST_F(Shares, ABusyPreferredPortMovesShare1ForThisRunOnly) {
    boost::asio::io_context io;
    // Listens on the preferred port until the test ends, so share 1 cannot get it during start().
    boost::asio::ip::tcp::acceptor holder(
        io, {boost::asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(stored.port)});
    auto& a = start();
    ASSERT_TRUE(a.cur().running());
    const int moved = a.cur().server.port();
    EXPECT_GT(moved, stored.port);
    EXPECT_EQ(ui.line_with("被別的程式佔用"),
              (LogLine{"連接埠 " + std::to_string(stored.port) + " 被別的程式佔用，這次改用 " + std::to_string(moved) + "。",
                       LogTag::warn}));
    // The replacement port must stay out of the settings; otherwise one busy moment would change
    // the preferred port for later runs too.
    EXPECT_EQ(saved().port, stored.port);
}

TEST_F(Shares, QuitRenewsShare1sPassCodeOnlyWhenLocked) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        // A fresh window clears the ended flag and the log, so the second pass cannot succeed on
        // what the first one left.
        ui = FakeUi();
        auto& a = start();
        if (locked) {
            ASSERT_TRUE(a.set_timer(30, std::nullopt, false));
        }
        const std::string in_use = a.cur().token;
        const int port = a.cur().server.port();
        a.quit();
        // True on both sides or false on both: the saved code differs from the one in use exactly
        // when the share was locked.
        EXPECT_EQ(saved().token != in_use, locked);
        EXPECT_FALSE(a.cur().running());
        EXPECT_TRUE(connection_refused(port));
        EXPECT_FALSE(ui.timers_running);
        EXPECT_FALSE(ui.tray_running);
        EXPECT_FALSE(a.tray());
        EXPECT_TRUE(ui.ended);
        // The app works on ui, so it has to go before the next pass replaces ui.
        app.reset();
        // Carries the saved pass code into the next pass, as a real second run would find it.
        stored.token = saved().token;
    }
}

// The shares running besides share 1 when the program quits come back on
// the next run with their pools, ports and pass codes; a locked one ends
// with its run, as its lock promised, and a stopped one stays closed.
TEST_F(Shares, SharesRunningAtQuitComeBackOnTheNextRun) {
    auto& a = start();
    auto* two = a.new_share(folder("two"));
    a.new_share(folder("three"));
    ASSERT_TRUE(a.set_timer(30, std::nullopt, false));  // share 3, shown
    a.stop_share(*a.new_share(folder("four")));
    // Copied now, because the share goes away with the app before these values are compared.
    const std::string code = two->token;
    const int port = two->server.port();
    a.quit();
    // Share 2 is the only one kept: 3 is locked and 4 is stopped. Share 1 has settings fields of
    // its own and is not in this list.
    ASSERT_EQ(saved().shares.size(), 1u);
    app.reset();

    // The next run has to start from what quitting wrote, not from the settings the first run
    // began with.
    stored = saved();
    auto& again = start();
    ASSERT_EQ(again.shares().size(), 2u);
    const zenvel::Share& back = *again.shares()[1];
    EXPECT_EQ(back.pool, folder("two"));
    EXPECT_EQ(back.token, code);
    EXPECT_TRUE(back.running());
    EXPECT_EQ(back.server.port(), port);
    EXPECT_EQ(status_of_key(port, code), 302) << "phones come back at the same address";
}

// Sharing a folder that another share already offers (it, or one inside or
// above it) asks first.
TEST_F(Shares, AFolderSharedTwiceAsksFirst) {
    auto& a = start();
    auto* two = a.new_share(folder("two"));
    ASSERT_TRUE(two);
    // The cases are the same folder, one inside another share's pool, and one above it. The last,
    // two-b, only begins with the same letters as two, so it must not ask.
    const struct {
        std::string folder;
        bool asks;
    } cases[] = {
        {stored.pool, true},
        {folder("two") + "/inner", true},
        {zv_core::path_utf8(zv_core::utf8_path(stored.pool).parent_path()), true},
        {folder("two-b"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ui.questions.clear();
        EXPECT_EQ(a.new_share(c.folder) != nullptr, !c.asks) << "answered No";
        ASSERT_EQ(ui.questions.size(), c.asks ? 1u : 0u);
        if (c.asks) EXPECT_EQ(ui.questions[0].title, "這個資料夾已經在分享");
        // Closes the share that was just accepted, so it does not stay as one more pool for later
        // checks to meet.
        if (!c.asks) a.close_share(&a.cur(), false);
    }
    // set_pool() acts on the share shown, so share 2 is brought back first.
    a.switch_(*two);
    ui.questions.clear();
    a.set_pool(stored.pool);
    ASSERT_EQ(ui.questions.size(), 1u);
    // A search that may match only at position 0, so this tests how the question begins: with the
    // share that already offers the folder.
    EXPECT_EQ(ui.questions[0].text.rfind("「分享 1」已經在分享這個資料夾（" + stored.pool + "）", 0), 0u);
    EXPECT_EQ(two->pool, folder("two"));
    // Prepares one Yes. Without a prepared answer the question counts as No, which is why the pool
    // stayed as it was above.
    ui.yes_no_answers = {true};
    a.set_pool(stored.pool);
    EXPECT_EQ(two->pool, stored.pool);
}

}  // namespace
