// Transfers under way: shown in the window and the icon's tooltip while
// they run, and never cut by a stop or a new address without asking.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "http_client.hpp"
#include "wait_until.hpp"
#include "zv_core/server/limits.hpp"

namespace {

using namespace zv_test;
using zv_core::CHUNK;

class Transfers : public AppTest {
protected:
    // An iPhone that came in with the key and now sends half of a
    // two-block photo, then waits.
    RawClient half_upload(zenvel::Share& sh) {
        EXPECT_EQ(request(sh.server.port(), "GET", "/?k=" + sh.token, {{"User-Agent", "iPhone"}}).status, 302);
        app->poll();
        RawClient phone(sh.server.port());
        phone.send("PUT /api/up?dir=&name=photo.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: zv=" + sh.token +
                   "\r\nContent-Length: " + std::to_string(2 * CHUNK) + "\r\n\r\n" + std::string(CHUNK, 'x'));
        EXPECT_TRUE(wait_until([&] {
            const auto listed = sh.server.transfers();
            return listed.size() == 1 && listed[0].done == CHUNK;
        }));
        return phone;
    }
};

TEST_F(Transfers, TheWindowAndTheTooltipFollowThemEverySecond) {
    auto& a = start();
    RawClient phone = half_upload(a.cur());
    EXPECT_TRUE(ui.transfers.lines.empty()) << "nothing is shown before the second's tick";
    now += 2;
    a.each_second();
    ASSERT_EQ(ui.transfers.lines.size(), 1u);
    EXPECT_EQ(ui.transfers.lines[0].rfind("⬆ iPhone 上傳「photo.jpg」 50%（1.0 MB / 2.0 MB）", 0), 0u);
    EXPECT_NE(ui.icons.back().tooltip.find("\n⬆「photo.jpg」 50%\n"), std::string::npos);

    phone.send(std::string(CHUNK, 'y'));
    EXPECT_EQ(phone.read().status, 200);
    ASSERT_TRUE(wait_until([&] { return a.cur().server.transfers().empty(); }));
    a.each_second();
    EXPECT_TRUE(ui.transfers.lines.empty());
    EXPECT_EQ(ui.icons.back().tooltip.find("photo.jpg"), std::string::npos);
}

TEST_F(Transfers, StopAndANewAddressAskBeforeCuttingThem) {
    auto& a = start();
    a.toggle_server();
    EXPECT_TRUE(ui.questions.empty()) << "nothing to cut: the stop asks nothing";
    a.toggle_server();
    RawClient phone = half_upload(a.cur());

    a.toggle_server();  // answered No
    EXPECT_EQ(ui.questions.back(), (Dialog{"停止分享", "手機正在上傳「photo.jpg」，要中斷嗎？"}));
    EXPECT_TRUE(a.cur().running());
    a.new_url();  // No again
    EXPECT_EQ(ui.questions.back(), (Dialog{"換新網址", "手機正在上傳「photo.jpg」，要中斷嗎？"}));
    phone.send(std::string(CHUNK, 'y'));
    EXPECT_EQ(phone.read().status, 200) << "the upload went on";

    RawClient next = half_upload(a.cur());
    ui.yes_no_answers = {true};
    a.toggle_server();
    EXPECT_FALSE(a.cur().running());
    EXPECT_TRUE(next.closed_by_server());
}

// Quitting the program asks too, for the transfers of every share.
TEST_F(Transfers, QuittingAsksWhileAnyShareMovesFiles) {
    auto& a = start();
    auto* two = a.new_share(folder("two"));
    a.switch_(*a.share(1));
    RawClient phone = half_upload(*two);
    a.request_quit();
    EXPECT_EQ(ui.questions.back(), (Dialog{"結束程式", "手機正在上傳「photo.jpg」，要中斷嗎？"}));
    EXPECT_FALSE(ui.ended);
    ui.yes_no_answers = {true};
    a.request_quit();
    EXPECT_TRUE(ui.ended);
}

}  // namespace
