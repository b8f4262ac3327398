// The server's life: port fallback, a stop that really cuts every phone
// off, restart; and the framework rules of the connection (keep-alive,
// malformed requests, unsupported methods).
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <future>
#include <thread>

#include "process_facts.hpp"
#include "share_fixture.hpp"
#include "wait_until.hpp"

namespace {

using namespace zv_test;
namespace asio = boost::asio;
using asio::ip::tcp;

// Holds `count` consecutive ports on 127.0.0.1; gives the first.
struct HeldPorts {
    explicit HeldPorts(int count) {
        for (int base = 21000; base < 60000; base += 97) {
            acceptors.clear();
            for (int p = base; p < base + count; ++p) {
                tcp::acceptor a(io);
                boost::system::error_code ec;
                a.open(tcp::v4(), ec);
                if (!ec) a.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(p)), ec);
                if (!ec) a.listen(5, ec);
                if (ec) break;
                acceptors.push_back(std::move(a));
            }
            if (static_cast<int>(acceptors.size()) == count) {
                first = base;
                return;
            }
        }
        throw std::runtime_error("no free run of ports");
    }
    asio::io_context io;
    std::vector<tcp::acceptor> acceptors;
    int first = 0;
};

TEST(Lifecycle, TakenPortFallsBackToTheNextFree) {
    ShareFixture first;
    zv_core::DropServer second(first.pool, "another-code");
    const auto started = second.start("127.0.0.1", first.port, 20);
    ASSERT_TRUE(started.ok()) << started.error;
    EXPECT_GT(started.port, first.port);
    EXPECT_LT(started.port, first.port + 20);
    EXPECT_EQ(second.port(), started.port);
    EXPECT_EQ(request(first.port, "GET", "/", first.with_cookie()).status, 200);
    EXPECT_EQ(request(second.port(), "GET", "/", {{"Cookie", "zv=another-code"}}).status, 200);
}

TEST(Lifecycle, AllTriesTakenFailsWithTheRange) {
    HeldPorts held(20);
    zv_core::DropServer server(fs::temp_directory_path(), "some-code");
    const auto started = server.start("127.0.0.1", held.first, 20);
    EXPECT_FALSE(started.ok());
    const std::string expected_start =
        "埠 " + std::to_string(held.first) + "～" + std::to_string(held.first + 19) + " 都被別的程式用掉了（";
    EXPECT_EQ(started.error.rfind(expected_start, 0), 0u) << started.error;
    // The system's own text for a taken port.
    const std::error_code in_use(asio::error::address_in_use, std::system_category());
    EXPECT_NE(started.error.find(in_use.message()), std::string::npos) << started.error;
    EXPECT_TRUE(started.error.ends_with("）"));
    EXPECT_FALSE(server.running());
    EXPECT_EQ(server.port(), 0);
}

TEST(Lifecycle, StopCutsKeptAliveConnectionsAndClosesThePort) {
    ShareFixture share;
    RawClient used(share.port), idle(share.port);
    used.send(request_text("GET", "/api/list", share.with_cookie()));
    ASSERT_EQ(used.read().status, 200);
    ASSERT_TRUE(share.server.running());

    const int cut = share.server.stop();
    EXPECT_GE(cut, 1);
    EXPECT_FALSE(share.server.running());
    EXPECT_EQ(share.server.port(), share.port) << "the last port is kept";
    // The kept-alive connection serves nothing more.
    used.send(request_text("GET", "/api/list", share.with_cookie()));
    EXPECT_TRUE(used.closed_by_server());
    EXPECT_TRUE(idle.closed_by_server());
    EXPECT_TRUE(connection_refused(share.port));
    EXPECT_EQ(share.server.stop(), 0) << "stopping a stopped server changes nothing";
}

TEST(Lifecycle, RestartServesAgainWithTheSameSettings) {
    ShareFixture share;
    share.server.set_allow_delete(true);
    share.server.stop();
    const auto again = share.server.start("127.0.0.1", share.port, 20);
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(again.port, share.port) << "a stopped share can take its port again";
    const Response r = request(again.port, "GET", "/api/list", share.with_cookie());
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("\"allow_delete\":true"), std::string::npos);
}

TEST(Lifecycle, PoolChangeAppliesToTheNextRequest) {
    ShareFixture share;
    write_file(share.dir / "other" / "moved.txt", "x");
    RawClient client(share.port);
    client.send(request_text("GET", "/api/list", share.with_cookie()));
    EXPECT_EQ(client.read().body.find("moved.txt"), std::string::npos);
    share.server.set_pool(share.dir / "other");
    client.send(request_text("GET", "/api/list", share.with_cookie()));
    const Response r = client.read();
    EXPECT_NE(r.body.find("moved.txt"), std::string::npos);
    EXPECT_NE(r.body.find("\"pool\":\"other\""), std::string::npos);
}

TEST(Lifecycle, FailingEventReceiverDoesNotBreakTheRequest) {
    TempDir dir;
    zv_core::DropServer server(dir.path(), "right-code-1", false,
                               [](const zv_core::ServerEvent&) { throw std::runtime_error("x"); });
    const auto started = server.start("127.0.0.1", 0, 1);
    ASSERT_TRUE(started.ok());
    EXPECT_EQ(request(started.port, "GET", "/?k=right-code-1").status, 302);
}

TEST(Lifecycle, StartWhileRunningIsRefusedAndChangesNothing) {
    ShareFixture share;
    const auto again = share.server.start("127.0.0.1", 0, 1);
    EXPECT_FALSE(again.ok());
    EXPECT_TRUE(share.server.running());
    EXPECT_EQ(share.server.port(), share.port);
    EXPECT_EQ(request(share.port, "GET", "/", share.with_cookie()).status, 200);
}

// The program quits with up to five shares: each stop must end its accept
// loop at once, not when the loop next looks for a stop.
TEST(Lifecycle, StopWakesTheAcceptLoopAtOnce) {
    TempDir dir;
    std::vector<std::unique_ptr<zv_core::DropServer>> servers;
    for (int i = 0; i < 5; ++i) {
        servers.push_back(std::make_unique<zv_core::DropServer>(dir.path(), "code-" + std::to_string(i) + "-abcdef"));
        ASSERT_TRUE(servers.back()->start("127.0.0.1", 0, 1).ok());
    }
    for (auto& server : servers) {
        const auto began = std::chrono::steady_clock::now();
        server->stop();
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_LT(took, std::chrono::milliseconds(100));
        EXPECT_TRUE(connection_refused(server->port()));
    }
}

// A phone that showed the old key must not walk away with the new cookie
// when the pass code changes while its request is checked.
// A pass code that changes while a request is answered: the request goes on
// with the one it read, and since that one no longer opens the share, its
// connection is cut before the cookie of the old code goes out.
TEST(Lifecycle, PassCodeChangingMidRequestCutsItsConnection) {
    TempDir dir;
    zv_core::DropServer server(dir.path(), "old-code-1234");
    // The wrong-key window asks the clock first: the request waits there
    // while the pass code changes, as the GUI thread changes it.
    std::promise<void> asked, changed;
    std::shared_future<void> change_done = changed.get_future().share();
    std::atomic<bool> first{true};
    server.set_clock([&asked, change_done, &first] {
        if (first.exchange(false)) {
            asked.set_value();
            change_done.wait();
        }
        return 1000.0;
    });
    const auto started = server.start("127.0.0.1", 0, 1);
    ASSERT_TRUE(started.ok());
    RawClient client(started.port);
    client.send(request_text("GET", "/?k=old-code-1234"));
    asked.get_future().wait();
    server.set_token("new-code-5678");
    changed.set_value();
    EXPECT_EQ(client.read_all(), "");
}

// Events may follow stop() (a cut upload reports afterwards), never the
// destruction of the server: a receiver that dies with its server is safe.
TEST(Lifecycle, NoEventReachesTheReceiverOnceTheServerIsDestroyed) {
    TempDir dir;
    auto delivered = std::make_shared<std::atomic<int>>(0);
    // Shared with the connection thread, which may outlive this test's
    // view of it.
    struct Gate {
        std::promise<void> in_handler, release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> first{true};
    };
    auto gate = std::make_shared<Gate>();
    auto in_handler = gate->in_handler.get_future();
    // A sanitizer's runtime starts a thread of its own with the first one
    // made: let that happen before counting.
    std::thread([] {}).join();
    const std::size_t threads_before = thread_count();
    {
        zv_core::DropServer server(dir.path(), "the-code-123", false,
                                   [delivered](const zv_core::ServerEvent&) { ++*delivered; });
        // Holds the upload inside its handler until the server is gone.
        server.set_free_space([gate](const fs::path&) -> std::optional<std::uint64_t> {
            if (gate->first.exchange(false)) {
                gate->in_handler.set_value();
                gate->released.wait();
            }
            return std::nullopt;
        });
        const int port = server.start("127.0.0.1", 0, 1).port;
        RawClient uploader(port);
        uploader.send(request_text("PUT", "/api/up?dir=&name=late.bin",
                                   {{"Cookie", "zv=the-code-123"}, {"Content-Length", "100"}}));
        in_handler.wait();
    }
    gate->release.set_value();
    // The cut upload now fails and would report its err; its thread ends.
    EXPECT_TRUE(wait_until([&] { return thread_count() <= threads_before; }));
    EXPECT_EQ(delivered->load(), 0);
    EXPECT_TRUE(entries(dir.path()).empty()) << "the cut upload still cleans up";
}

TEST(Connection, KeepsAliveAndAnswersPipelinedRequestsInOrder) {
    ShareFixture share;
    RawClient client(share.port);
    client.send(request_text("GET", "/favicon.ico", share.with_cookie()) +
                request_text("GET", "/nothing", share.with_cookie()) + request_text("GET", "/", share.with_cookie()));
    EXPECT_EQ(client.read().body, "");
    EXPECT_EQ(client.read().body, "找不到");
    EXPECT_EQ(client.read().status, 200);
    EXPECT_FALSE(client.closed_by_server(std::chrono::milliseconds(200)));
}

TEST(Connection, ClientAskingToCloseIsHonoured) {
    ShareFixture share;
    const std::vector<std::string> requests{
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: zv=" + share.token + "\r\n\r\n",
        "GET / HTTP/1.0\r\nCookie: zv=" + share.token + "\r\n\r\n",
    };
    for (const auto& text : requests) {
        SCOPED_TRACE(text);
        RawClient client(share.port);
        client.send(text);
        EXPECT_EQ(client.read().status, 200);
        EXPECT_TRUE(client.closed_by_server());
    }
    RawClient kept(share.port);
    kept.send("GET / HTTP/1.0\r\nConnection: keep-alive\r\nCookie: zv=" + share.token + "\r\n\r\n");
    EXPECT_EQ(kept.read().status, 200);
    EXPECT_FALSE(kept.closed_by_server(std::chrono::milliseconds(200)));
}

TEST(Connection, MalformedRequestsGet400AndClose) {
    ShareFixture share;
    const std::string cookie = "Cookie: zv=" + share.token + "\r\n";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"garbage", "NOT A REQUEST\r\n\r\n"},
        {"both lengths", "PUT /api/up?dir=&name=a HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie +
                             "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\nabc"},
        {"length then chunked", "PUT /api/up?dir=&name=a HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie +
                                    "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"},
        {"length and other coding", "POST /api/del HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie +
                                        "Transfer-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc"},
        {"chunked on 1.0", "PUT /api/up?dir=&name=a HTTP/1.0\r\n" + cookie + "Transfer-Encoding: chunked\r\n\r\n"},
        {"plus sign length", "PUT /api/up?dir=&name=a HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie + "Content-Length: +10\r\n\r\n"},
        {"negative length", "PUT /api/up?dir=&name=a HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie + "Content-Length: -1\r\n\r\n"},
        {"conflicting lengths", "PUT /api/up?dir=&name=a HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie +
                                    "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"},
        {"header block too large", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie + "X-Big: " + std::string(9000, 'a') +
                                       "\r\n\r\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        RawClient client(share.port);
        client.send(text);
        EXPECT_EQ(client.read().status, 400);
        EXPECT_TRUE(client.closed_by_server());
    }
    EXPECT_TRUE(entries(share.pool).empty());
}

TEST(Connection, UnsupportedMethodsGet501AndClose) {
    ShareFixture share;
    for (const char* method : {"OPTIONS", "BREW", "TRACE"}) {
        SCOPED_TRACE(method);
        RawClient client(share.port);
        client.send(std::string(method) + " / HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: zv=" + share.token + "\r\n\r\n");
        EXPECT_EQ(client.read().status, 501);
        EXPECT_TRUE(client.closed_by_server());
    }
    // The methods of resumable uploads are served only on their own paths.
    for (const char* method : {"DELETE", "PATCH"}) {
        SCOPED_TRACE(method);
        RawClient client(share.port);
        client.send(std::string(method) + " / HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: zv=" + share.token + "\r\n\r\n");
        EXPECT_EQ(client.read().status, 404);
        EXPECT_TRUE(client.closed_by_server());
    }
}

TEST(Connection, GetWithAnUnreadBodyIsNotTakenForTheNextRequest) {
    ShareFixture share;
    RawClient client(share.port);
    // The body of this GET looks like a request; it must never be answered.
    const std::string smuggled = "GET /nothing HTTP/1.1\r\nCookie: zv=" + share.token + "\r\n\r\n";
    client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: zv=" + share.token +
                "\r\nContent-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled);
    const Response r = client.read();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Connection"), "close");
    EXPECT_TRUE(client.closed_by_server());
}

TEST(Connection, EveryAnswerCarriesTheCommonHeadersInOrder) {
    ShareFixture share;
    const Response r = request(share.port, "GET", "/nothing", share.with_cookie({{"Connection", "keep-alive"}}));
    EXPECT_EQ(r.header_names(), (std::vector<std::string>{"Server", "Date", "Content-Type", "Content-Length",
                                                          "Cache-Control", "X-Content-Type-Options", "Connection"}));
    EXPECT_EQ(r.raw_head.rfind("HTTP/1.1 404 Not Found\r\nServer: Zenvel/1\r\nDate: ", 0), 0u);
    EXPECT_TRUE(r.header("Date").value_or("").ends_with(" GMT"));
}

}  // namespace
