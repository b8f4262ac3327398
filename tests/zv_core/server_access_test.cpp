// The key URL, the cookie and the refusal of everyone without it, through
// real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include "share_fixture.hpp"
#include "zv_page/pages.hpp"

namespace {

using namespace zv_test;

constexpr const char* kIphone =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148 Safari/604.1";

TEST(AccessKey, CorrectKeyGivesCookieAndVisit) {
    ShareFixture share;
    const Response r = request(share.port, "GET", "/?k=" + share.token, {{"User-Agent", kIphone}});
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.header("Location"), "/");
    EXPECT_EQ(r.header("Set-Cookie"), "zv-" + std::to_string(share.port) + "=" + share.token +
                                          "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Lax");
    const auto visits = share.events.of_kind("visit");
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].info["ip"], "127.0.0.1");
    EXPECT_EQ(visits[0].info["ua"], kIphone);
    EXPECT_EQ(share.events.all().back().kind, "visit");
}

TEST(AccessKey, HeadRunsTheKeyCheckToo) {
    ShareFixture share;
    const Response r = request(share.port, "HEAD", "/?k=" + share.token);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(share.events.of_kind("visit").size(), 1u);
    EXPECT_EQ(share.events.of_kind("visit")[0].info["ua"], "");
}

TEST(AccessKey, WrongKeyIsDeniedWithErrAndClose) {
    ShareFixture share;
    RawClient client(share.port);
    // A valid cookie does not rescue a wrong key: the key URL comes first.
    client.send(request_text("GET", "/?k=WRONGWRONG12", share.with_cookie()));
    const Response r = client.read();
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.body, zv_page::DENIED);
    EXPECT_TRUE(client.closed_by_server());
    const auto errs = share.events.of_kind("err");
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_EQ(errs[0].info["msg"], "有裝置用錯的通行碼連進來（舊的 QR Code？）");
    EXPECT_FALSE(r.header("Set-Cookie"));
}

TEST(AccessKey, EmptyKeyIsTreatedLikeThePlainPage) {
    ShareFixture share;
    EXPECT_EQ(request(share.port, "GET", "/?k=").status, 403);
    EXPECT_EQ(share.get("/?k=").status, 200);
    EXPECT_TRUE(share.events.all().empty());
}

// Ten wrong keys within a minute lock the address out, even from the right
// key, until the oldest failure is a minute old; other addresses go on.
TEST(AccessKey, WrongKeyLimitPerAddress) {
    ShareFixture share;
    double now = 1000.0;
    share.server.set_clock([&now] { return now; });
    auto key_from = [&](const std::string& from, const std::string& key) {
        RawClient client(share.port, from);
        client.send(request_text("GET", "/?k=" + key, {}, {}, true));
        return client.read().status;
    };
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(key_from("127.0.0.1", "bad-key-" + std::to_string(i)), 403);
        now += 1.0;
    }
    EXPECT_EQ(share.events.of_kind("err").size(), 10u);
    const auto lockout = share.events.wait_for("lockout");
    ASSERT_TRUE(lockout);
    EXPECT_EQ(lockout->info, (nlohmann::ordered_json{{"ip", "127.0.0.1"}, {"seconds", 51}, {"foreign", false}}))
        << "the tenth failure came at 1009: the first leaves the window at 1060";

    EXPECT_EQ(key_from("127.0.0.1", share.token), 403);
    EXPECT_EQ(share.events.of_kind("err").size(), 10u) << "a locked-out try raises no event";
    EXPECT_EQ(key_from("127.0.0.2", share.token), 302) << "another address is not affected";

    now = 1000.0 + 59.9;
    EXPECT_EQ(key_from("127.0.0.1", share.token), 403);
    now = 1000.0 + 60.0;  // the oldest failure is now a minute old
    EXPECT_EQ(key_from("127.0.0.1", share.token), 302);
}

TEST(AccessKey, CorrectKeyDoesNotClearFailures) {
    ShareFixture share;
    double now = 50.0;
    share.server.set_clock([&now] { return now; });
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(share.server.check_key("10.0.0.9", "nope"));
    EXPECT_TRUE(share.server.check_key("10.0.0.9", share.token));
    EXPECT_FALSE(share.server.check_key("10.0.0.9", "nope"));  // the tenth failure
    EXPECT_FALSE(share.server.check_key("10.0.0.9", share.token));
    EXPECT_TRUE(share.server.check_key("10.0.0.10", share.token));
}

TEST(AccessKey, NonAsciiKeyNeverMatches) {
    ShareFixture share;
    EXPECT_FALSE(share.server.check_key("1.2.3.4", share.token + "é"));
    EXPECT_FALSE(share.server.check_key("1.2.3.4", ""));
}

// Every route refuses a visitor without the cookie the same way, so nothing
// tells an outsider what the share holds.
TEST(AccessCookie, EveryRouteDeniesWithoutCookie) {
    ShareFixture share(true);
    write_file(share.pool / "a.txt", "secret-ish");
    const std::vector<std::pair<std::string, std::string>> routes{
        {"GET", "/"},          {"GET", "/api/list?dir="}, {"GET", "/favicon.ico"}, {"GET", "/f/a.txt"},
        {"GET", "/nothing"},   {"HEAD", "/"},             {"PUT", "/api/up?dir=&name=x.txt"},
        {"PUT", "/elsewhere"}, {"POST", "/api/del?path=a.txt"}, {"POST", "/elsewhere"}};
    const std::vector<std::string> cookies{"", "zv=wrong", "zv=" + share.token + "x", "ZV=" + share.token,
                                           "zv=\"" + share.token + "\""};
    for (const auto& [method, target] : routes) {
        for (const auto& cookie : cookies) {
            SCOPED_TRACE(method + " " + target + " cookie=" + cookie);
            RawClient client(share.port);
            std::vector<std::pair<std::string, std::string>> headers;
            if (!cookie.empty()) headers.emplace_back("Cookie", cookie);
            client.send(request_text(method, target, headers, method == "PUT" ? "data" : ""));
            const Response r = client.read(method == "HEAD");
            EXPECT_EQ(r.status, 403);
            if (method != "HEAD") {
                EXPECT_NE(r.body.find("重新掃描"), std::string::npos);
            }
            EXPECT_TRUE(client.closed_by_server());
        }
    }
    EXPECT_TRUE(fs::exists(share.pool / "a.txt"));
    EXPECT_FALSE(fs::exists(share.pool / "x.txt"));
    EXPECT_TRUE(share.events.all().empty()) << "cookie failures are not counted";
}

TEST(AccessCookie, CookieAmongOthersOpensThePage) {
    ShareFixture share;
    const Response r =
        request(share.port, "GET", "/", {{"Cookie", "theme=dark;  zv=" + share.token + " ; other=1"}});
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("上傳檔案到電腦"), std::string::npos);
    EXPECT_EQ(r.header("Content-Type"), "text/html; charset=utf-8");
}

// A new pass code cuts the connections that showed the old one, so whoever
// held it keeps nothing open; the old cookie is refused from then on.
TEST(AccessCookie, TokenChangeCutsConnectionsOfTheOldCode) {
    ShareFixture share;
    RawClient client(share.port);
    client.send(request_text("GET", "/api/list", share.with_cookie()));
    EXPECT_EQ(client.read().status, 200);
    RawClient unauthorised(share.port);
    const auto old_cookie = share.with_cookie();
    share.server.set_token("Brand-New-Code");
    EXPECT_TRUE(client.closed_by_server());
    EXPECT_FALSE(unauthorised.closed_by_server(std::chrono::milliseconds(200)));
    EXPECT_EQ(request(share.port, "GET", "/api/list", old_cookie).status, 403);
    EXPECT_EQ(share.get("/api/list").status, 200);  // the new cookie
}

TEST(AccessCookie, OneSharesCookieDoesNotOpenAnother) {
    ShareFixture first;
    ShareFixture second;
    second.server.set_token("Other-Share-Code");
    EXPECT_EQ(request(second.port, "GET", "/", first.with_cookie()).status, 403);
}

// Browsers keep cookies per host, not per port: a phone that opens two
// shares of one PC holds both cookies and sends both to each share.
TEST(AccessCookie, EachShareHasACookieOfItsOwn) {
    ShareFixture first;
    ShareFixture second;
    second.server.set_token("Other-Share-Code");
    std::string jar;
    for (const ShareFixture* share : {&first, &second}) {
        const Response visit = request(share->port, "GET", "/?k=" + share->server.token());
        ASSERT_EQ(visit.status, 302);
        const std::string cookie = visit.header("Set-Cookie").value_or("");
        jar += (jar.empty() ? "" : "; ") + cookie.substr(0, cookie.find(';'));
    }
    for (const ShareFixture* share : {&first, &second}) {
        SCOPED_TRACE(share->port);
        EXPECT_EQ(request(share->port, "GET", "/api/list", {{"Cookie", jar}}).status, 200);
    }
    // The cookie every share once set keeps opening the share it came from.
    EXPECT_EQ(request(second.port, "GET", "/api/list", {{"Cookie", "zv=Other-Share-Code"}}).status, 200);
    // Another share's cookie under this share's name opens nothing.
    const std::string borrowed = "zv-" + std::to_string(second.port) + "=" + first.token;
    EXPECT_EQ(request(second.port, "GET", "/api/list", {{"Cookie", borrowed}}).status, 403);
}

TEST(AccessCookie, HeadOfThePageHasLengthAndNoBody) {
    ShareFixture share;
    RawClient client(share.port);
    client.send(request_text("HEAD", "/", share.with_cookie()));
    const Response head = client.read(true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), std::to_string(zv_page::PAGE.size()));
    // The next answer on the same connection starts right away: HEAD sent
    // no body bytes.
    client.send(request_text("GET", "/favicon.ico", share.with_cookie()));
    const Response next = client.read();
    EXPECT_EQ(next.status, 404);
    EXPECT_EQ(next.body, "");
}

}  // namespace
