// What pages elsewhere can make a phone's browser do with its access to a
// share: run a pool file as a page of the share, frame the page, reach the
// share under a name of their own, or lock the owner out with wrong keys.
#include <gtest/gtest.h>

#include "share_fixture.hpp"
#include "zv_core/server/browser_guard.hpp"
#include "zv_core/text/env.hpp"

namespace {

using namespace zv_test;
using zv_core::RequestSite;

TEST(BrowserGuard, HostMustNameThisMachine) {
    const struct {
        const char* host;
        bool trusted;
    } cases[] = {
        {"192.168.1.20:8765", true},
        {"192.168.1.20", true},
        {"127.0.0.1:8765", true},
        {"[::1]:8765", true},
        {"[fe80::1]", true},
        {"localhost:8765", true},
        {"My-PC:8765", true},  // the machine's own name, any letter case
        {"my-pc.local", true},
        {"my-pc.local:80", true},
        {"", false},
        {"evil.example:8765", false},
        {"my-pc.evil.example", false},
        {"evil-my-pc", false},
        {"192.168.1.20.evil.example", false},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"::1", false},  // an IPv6 literal comes in brackets
        {"[::1]x", false},
        {"192.168.1.20:port", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(zv_core::trusted_host(c.host, "my-pc"), c.trusted);
    }
    // A machine without a name trusts only addresses.
    EXPECT_FALSE(zv_core::trusted_host("anything", ""));
    EXPECT_TRUE(zv_core::trusted_host("10.0.0.1", ""));
}

TEST(BrowserGuard, RequestsFromOtherSitesAreForeign) {
    const struct {
        std::optional<std::string> header;
        RequestSite site;
    } cases[] = {
        {std::nullopt, RequestSite::direct}, {"none", RequestSite::direct},
        {"same-origin", RequestSite::direct}, {"cross-site", RequestSite::foreign},
        {"Cross-Site", RequestSite::foreign}, {"same-site", RequestSite::foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.value_or("(none)"));
        EXPECT_EQ(zv_core::request_site(c.header), c.site);
    }
}

TEST(BrowserGuard, TypesThatRunAsDocumentsAreViewedAsText) {
    const struct {
        const char* type;
        const char* viewed;
    } cases[] = {
        {"text/html; charset=utf-8", "text/plain; charset=utf-8"},
        {"application/xhtml+xml", "text/plain; charset=utf-8"},
        {"image/svg+xml", "text/plain; charset=utf-8"},
        {"text/xml; charset=utf-8", "text/plain; charset=utf-8"},
        {"application/xml", "text/plain; charset=utf-8"},
        {"text/javascript; charset=utf-8", "text/plain; charset=utf-8"},
        {"application/javascript", "text/plain; charset=utf-8"},
        {"text/xsl", "text/plain; charset=utf-8"},
        {"TEXT/HTML", "text/plain; charset=utf-8"},
        {"image/jpeg", "image/jpeg"},
        {"video/mp4", "video/mp4"},
        {"audio/mpeg", "audio/mpeg"},
        {"text/plain; charset=utf-8", "text/plain; charset=utf-8"},
        {"application/pdf", "application/pdf"},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(zv_core::view_content_type(c.type), c.viewed);
    }
}

struct PoolFiles : ::testing::Test {
    void SetUp() override {
        for (const char* name : {"saved.html", "logo.svg", "photo.jpg", "notes.txt", "paper.pdf", "tool.js"})
            write_file(share.pool / name, "<script>fetch('/api/list')</script>");
    }
    ShareFixture share;
};

// Viewed or downloaded, a pool file is never a page of the share's origin.
TEST_F(PoolFiles, ViewsRunNoScriptOnTheSharesOrigin) {
    const struct {
        const char* target;
        const char* type;
        const char* disposition;
        std::optional<std::string> policy;
    } cases[] = {
        {"/f/saved.html", "text/plain; charset=utf-8", "inline", "sandbox"},
        {"/f/logo.svg", "text/plain; charset=utf-8", "inline", "sandbox"},
        {"/f/tool.js", "text/plain; charset=utf-8", "inline", "sandbox"},
        {"/f/saved.html?dl=1", "text/html; charset=utf-8", "attachment", "sandbox"},
        {"/f/photo.jpg", "image/jpeg", "inline", "sandbox"},
        {"/f/notes.txt", "text/plain; charset=utf-8", "inline", "sandbox"},
        // Browsers start no PDF viewer in a sandbox; the type is pinned.
        {"/f/paper.pdf", "application/pdf", "inline", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const Response r = share.get(c.target);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.header("Content-Type"), c.type);
        EXPECT_TRUE(r.header("Content-Disposition").value_or("").starts_with(c.disposition));
        EXPECT_EQ(r.header("Content-Security-Policy"), c.policy);
        EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    }
    // A byte range of a page is no way around it.
    const Response range = share.get("/f/saved.html", {{"Range", "bytes=0-7"}});
    EXPECT_EQ(range.status, 206);
    EXPECT_EQ(range.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(range.header("Content-Security-Policy"), "sandbox");
}

TEST(BrowserGuard, PageAndRefusalRefuseToBeFramed) {
    ShareFixture share;
    for (const bool with_cookie : {true, false}) {
        SCOPED_TRACE(with_cookie ? "page" : "refusal");
        const Response r = with_cookie ? share.get("/") : request(share.port, "GET", "/");
        EXPECT_EQ(r.status, with_cookie ? 200 : 403);
        EXPECT_EQ(r.header("X-Frame-Options"), "DENY");
        EXPECT_EQ(r.header("Content-Security-Policy"), "frame-ancestors 'none'");
    }
}

// A browser sent here by a name that some server abroad resolved to this
// PC's address would treat the share as that site's.
TEST(BrowserGuard, ForeignHostIsMisdirected) {
    ShareFixture share;
    const std::string machine = zv_core::platform::machine_name();
    ASSERT_FALSE(machine.empty());
    const struct {
        std::string host;
        int status;
    } cases[] = {
        {"evil.example:" + std::to_string(share.port), 421},
        {"127.0.0.1:" + std::to_string(share.port), 200},
        {machine + ":" + std::to_string(share.port), 200},
        {"localhost", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        RawClient client(share.port);
        client.send("GET /api/list HTTP/1.1\r\nHost: " + c.host + "\r\nCookie: zv=" + share.token + "\r\n\r\n");
        const Response r = client.read();
        EXPECT_EQ(r.status, c.status);
        if (c.status == 421) {
            EXPECT_EQ(r.raw_head.substr(0, r.raw_head.find("\r\n")), "HTTP/1.1 421 Misdirected Request");
            EXPECT_TRUE(client.closed_by_server());
        }
    }
    EXPECT_TRUE(share.events.all().empty());
}

struct WrongKeys : ::testing::Test {
    void SetUp() override {
        share.server.set_clock([this] { return now; });
    }
    int key_from(const std::string& key, std::optional<std::string> site = std::nullopt) {
        ShareFixture::Fields fields;
        if (site) fields.emplace_back("Sec-Fetch-Site", *site);
        return request(share.port, "GET", "/?k=" + key, fields).status;
    }
    int list_with(const std::string& cookie) {
        return request(share.port, "GET", "/api/list", {{"Cookie", "zv=" + cookie}}).status;
    }
    ShareFixture share;
    double now = 1000.0;
};

// Ten image tags on a page elsewhere can make the phone send wrong keys
// from its own address: that locks out only such requests, never the
// owner's own scan, while a guesser who sends keys directly is held to ten
// a minute as before.
TEST_F(WrongKeys, PageElsewhereCannotLockTheOwnerOut) {
    for (int i = 0; i < 12; ++i) EXPECT_EQ(key_from("bad-key-" + std::to_string(i), "cross-site"), 403);
    EXPECT_EQ(key_from(share.token, "cross-site"), 403) << "foreign requests are held to ten a minute";
    EXPECT_EQ(key_from(share.token, "none"), 302) << "the owner's scan";
    EXPECT_EQ(key_from(share.token), 302);

    for (int i = 0; i < 10; ++i) EXPECT_EQ(key_from("guess-" + std::to_string(i)), 403);
    EXPECT_EQ(key_from(share.token), 403) << "direct guessing is held to ten a minute";
    EXPECT_EQ(key_from(share.token, "none"), 403);

    // Each lock-out is told once, with the kind of requests it holds back.
    const auto lockouts = share.events.of_kind("lockout");
    ASSERT_EQ(lockouts.size(), 2u);
    EXPECT_EQ(lockouts[0].info["foreign"], true);
    EXPECT_EQ(lockouts[1].info["foreign"], false);
    EXPECT_EQ(lockouts[1].info["ip"], "127.0.0.1");
}

// A guess sent as a cookie counts like a key; a page still open with the
// cookie of an earlier pass code sends that one value again and again,
// which counts once.
TEST_F(WrongKeys, WrongCookiesCountOncePerValue) {
    for (int i = 0; i < 30; ++i) EXPECT_EQ(list_with("Stale-Code-1"), 403);
    EXPECT_EQ(list_with(share.token), 200) << "one stale cookie never locks a phone out";
    EXPECT_TRUE(share.events.of_kind("lockout").empty());

    for (int i = 0; i < 9; ++i) {
        now += 2.0;
        EXPECT_EQ(list_with("guess-" + std::to_string(i)), 403);
    }
    EXPECT_EQ(list_with(share.token), 403) << "ten different wrong cookies lock the address out";
    const auto lockouts = share.events.of_kind("lockout");
    ASSERT_EQ(lockouts.size(), 1u);
    EXPECT_EQ(lockouts[0].info["seconds"], 60 - 18) << "until the stale cookie's failure is a minute old";
    EXPECT_EQ(key_from(share.token), 403) << "the key URL too";
    EXPECT_TRUE(share.events.of_kind("err").empty()) << "a wrong cookie is not reported as a wrong key";

    now = 1000.0 + 60.0;
    EXPECT_EQ(list_with(share.token), 200);
}

}  // namespace
