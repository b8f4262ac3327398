// A phone's short text, through real sockets: what is kept of it, what is
// refused, and that only a whole, readable text reaches the owner.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "share_fixture.hpp"

namespace {

using namespace zv_test;
using nlohmann::json;

const ShareFixture::Fields kFetchType{{"Content-Type", "text/plain;charset=UTF-8"}};

// Bodies on one kept-alive connection: each answer comes after the whole
// body was read, so the next request is read from where it begins.
TEST(PhoneText, BodiesAreCleanedOrRefused) {
    ShareFixture share;
    struct Case {
        std::string name;
        std::string body;
        int status;
        std::string kept_or_error;  // the text the event carries, or the refusal's error
    };
    const std::string longest = std::string(9997, 'a') + "字";  // 10000 bytes
    const std::vector<Case> cases{
        {"link", "https://example.com/a?b=1&c=%20", 200, "https://example.com/a?b=1&c=%20"},
        {"address and emoji", "台北市信義路五段 7 號 📍", 200, "台北市信義路五段 7 號 📍"},
        {"CRLF becomes LF, tabs stay", "第一行\r\n\t第二行\r\n", 200, "第一行\n\t第二行\n"},
        {"controls dropped", std::string("a\x01" "b\x1b[31mc\x7f" "d\xc2\x85" "e\x00" "f", 16), 200, "ab[31mcdef"},
        {"markup stays text", "<b>x</b> <a href=\"javascript:1\">y</a>", 200, "<b>x</b> <a href=\"javascript:1\">y</a>"},
        {"exactly the limit", longest, 200, longest},
        {"empty", "", 400, "沒有文字"},
        {"white space only", " \r\n\t\xe3\x80\x80 ", 400, "沒有文字"},
        {"controls only", "\x01\x02\r", 400, "沒有文字"},
        {"not UTF-8", "caf\xe9", 400, "文字的編碼不對"},
        {"surrogate", "\xed\xa0\x80", 400, "文字的編碼不對"},
        {"cut inside a character", "ok\xe5\xad", 400, "文字的編碼不對"},
    };
    RawClient client(share.port);
    std::vector<std::string> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.send(request_text("POST", "/api/text", share.with_cookie(kFetchType), c.body));
        const Response r = client.read();
        EXPECT_EQ(r.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(json::parse(r.body), json::parse(R"({"ok":true})"));
            kept.push_back(c.kept_or_error);
        } else {
            EXPECT_EQ(json::parse(r.body), (json{{"error", c.kept_or_error}}));
        }
    }
    ASSERT_TRUE(share.events.wait_for("text", kept.size()));
    std::vector<std::string> got;
    for (const Event& e : share.events.of_kind("text")) {
        EXPECT_EQ(e.info["ip"], "127.0.0.1");
        got.push_back(e.info["text"].get<std::string>());
    }
    EXPECT_EQ(got, kept);
}

// Refusals that come before the body: the body is never read, so the
// connection closes.
TEST(PhoneText, TooLongOrUnmeasuredBodiesAreRefusedUnread) {
    ShareFixture share;
    struct Case {
        std::string name;
        std::string length_header;
        int status;
        std::string error;
    };
    const std::vector<Case> cases{
        {"too long", "Content-Length: 10001\r\n", 413, "文字太長了（最多 10000 個位元組）"},
        {"far too long", "Content-Length: 5000000000\r\n", 413, "文字太長了（最多 10000 個位元組）"},
        {"chunked", "Transfer-Encoding: chunked\r\n", 411, "瀏覽器沒有告訴檔案大小，請換一個瀏覽器試試"},
        {"no length", "", 411, "瀏覽器沒有告訴檔案大小"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(share.port);
        client.send("POST /api/text HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: zv=" + share.token + "\r\n" +
                    c.length_header + "\r\n");
        const Response r = client.read();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(json::parse(r.body), (json{{"error", c.error}}));
        EXPECT_TRUE(client.closed_by_server());
    }
    EXPECT_TRUE(share.events.of_kind("text").empty());
}

// The route is held to the same checks as every other change a phone asks
// for: the cookie, and a Host that names this machine.
TEST(PhoneText, OnlyThePhoneWithTheCookieIsHeard) {
    ShareFixture share;
    EXPECT_EQ(request(share.port, "POST", "/api/text", {}, "hello").status, 403);
    EXPECT_EQ(request(share.port, "POST", "/api/text", {{"Cookie", "zv=wrong"}}, "hello").status, 403);
    RawClient misdirected(share.port);
    misdirected.send("POST /api/text HTTP/1.1\r\nHost: attacker.example\r\nCookie: zv=" + share.token +
                     "\r\nContent-Length: 5\r\n\r\nhello");
    EXPECT_EQ(misdirected.read().status, 421);
    EXPECT_EQ(share.call("POST", "/api/text", "hello").status, 200);
    ASSERT_TRUE(share.events.wait_for("text"));
    EXPECT_EQ(share.events.of_kind("text").size(), 1u);
}

}  // namespace
