// What a share lets a connection take before and after it shows a key:
// head deadlines, stalled bodies, caps on open connections, and the part
// files a killed run left behind. Times are shortened through the limits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "share_fixture.hpp"
#include "wait_until.hpp"
#include "zv_core/server/part_files.hpp"

namespace {

using namespace zv_test;
using namespace std::chrono_literals;

zv_core::ConnectionLimits quick_limits() {
    zv_core::ConnectionLimits limits;
    limits.head_time = 400ms;
    limits.body_stall = 400ms;
    return limits;
}

std::vector<std::string> part_files(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& name : entries(folder))
        if (name.ends_with(".zvpart")) out.push_back(name);
    return out;
}

TEST(HeadDeadline, SilentAndTricklingConnectionsAreClosed) {
    ShareFixture share(false, {}, quick_limits());
    RawClient silent(share.port);
    RawClient trickling(share.port);
    // One byte at a time, each well within the time, the head never done.
    const std::string head = "GET /api/list HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    bool cut = false;
    for (std::size_t i = 0; i < head.size() + 40 && !cut; ++i) {
        cut = !trickling.send(std::string(1, i < head.size() ? head[i] : 'a'));
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(cut || trickling.closed_by_server(1000ms)) << "a head may not take longer than the deadline";
    EXPECT_TRUE(silent.closed_by_server(1000ms));
}

TEST(HeadDeadline, AuthorisedKeptAliveConnectionMayIdle) {
    ShareFixture share(false, {}, quick_limits());
    write_file(share.pool / "a.txt", "hello");
    RawClient phone(share.port);
    phone.send(request_text("GET", "/f/a.txt", share.with_cookie()));
    ASSERT_EQ(phone.read().body, "hello");
    // Idle for several deadlines, as a phone between two taps.
    EXPECT_FALSE(phone.closed_by_server(1500ms));
    phone.send(request_text("GET", "/f/a.txt", share.with_cookie()));
    EXPECT_EQ(phone.read().body, "hello");
}

// Idle, but not for ever: connections someone keeps open must free the
// share's slots again.
TEST(HeadDeadline, AuthorisedConnectionIdlesOnlyUpToTheIdleTime) {
    zv_core::ConnectionLimits limits = quick_limits();
    limits.idle_time = 800ms;
    ShareFixture share(false, {}, limits);
    RawClient phone(share.port);
    phone.send(request_text("GET", "/api/list", share.with_cookie()));
    ASSERT_EQ(phone.read().status, 200);
    EXPECT_TRUE(phone.closed_by_server(5000ms));
}

TEST(HeadDeadline, KeyUrlAuthorisesTheConnectionToo) {
    ShareFixture share(false, {}, quick_limits());
    RawClient phone(share.port);
    phone.send(request_text("GET", "/?k=" + share.token));
    ASSERT_EQ(phone.read().status, 302);
    EXPECT_FALSE(phone.closed_by_server(1000ms));
}

TEST(BodyStall, StalledUploadFailsAndLeavesNoPartFile) {
    ShareFixture share(false, {}, quick_limits());
    RawClient phone(share.port);
    phone.send(request_text("PUT", "/api/up?dir=&name=stalled.jpg",
                            share.with_cookie({{"Content-Length", "100000"}})));
    phone.send(std::string(1000, 'x'));
    const auto err = share.events.wait_for("err");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->info["msg"].get<std::string>(), "上傳「stalled.jpg」沒有完成：只收到 1000 / 100000");
    EXPECT_EQ(phone.read().status, 500);
    EXPECT_TRUE(entries(share.pool).empty());
}

TEST(ConnectionCaps, OverTheCapIsClosedWhileOthersAreServed) {
    zv_core::ConnectionLimits limits;
    limits.per_address = 3;
    limits.per_share = 5;
    ShareFixture share(false, {}, limits);
    // Every connection here shows its cookie, so none can be cut to make
    // room: the share cap refuses.
    write_file(share.pool / "a.txt", "hello");
    auto held_phone = [&](const std::string& from) {
        RawClient c(share.port, from);
        c.send(request_text("GET", "/f/a.txt", share.with_cookie()));
        EXPECT_EQ(c.read().body, "hello");
        return c;
    };
    std::vector<RawClient> held;
    for (int i = 0; i < 3; ++i) held.push_back(held_phone("127.0.0.2"));

    RawClient fourth(share.port, "127.0.0.2");
    EXPECT_TRUE(fourth.closed_by_server(1000ms)) << "over the address cap";
    for (int i = 0; i < 2; ++i) held.push_back(held_phone("127.0.0.3"));
    RawClient sixth(share.port, "127.0.0.4");
    EXPECT_TRUE(sixth.closed_by_server(1000ms)) << "over the share cap";

    // A place that frees up is taken again, once the connection's own
    // thread has seen it close; until then a newcomer is still refused.
    held.erase(held.begin());
    EXPECT_TRUE(wait_until([&] {
        try {
            RawClient late(share.port, "127.0.0.4");
            late.send(request_text("GET", "/f/a.txt", share.with_cookie()));
            return late.read().body == "hello";
        } catch (const std::exception&) {
            return false;
        }
    }));
    for (auto& c : held) {
        c.send(request_text("GET", "/f/a.txt", share.with_cookie()));
        EXPECT_EQ(c.read().body, "hello") << "held connections keep being served";
    }
}

// A flood of slow heads from many addresses fills the share; a phone must
// still get in, and phones already in must stay.
TEST(ConnectionCaps, FullShareMakesRoomByCuttingTheOldestWithoutAKey) {
    zv_core::ConnectionLimits limits;
    limits.per_share = 4;
    ShareFixture share(false, {}, limits);
    write_file(share.pool / "a.txt", "hello");
    std::vector<RawClient> phones;
    for (int i = 0; i < 2; ++i) {
        phones.emplace_back(share.port, "127.0.0.2");
        phones.back().send(request_text("GET", "/f/a.txt", share.with_cookie()));
        ASSERT_EQ(phones.back().read().body, "hello");
    }
    RawClient oldest_flood(share.port, "127.0.0.3");
    RawClient newer_flood(share.port, "127.0.0.4");
    oldest_flood.send("GET / HTTP/1.1\r\n");
    newer_flood.send("GET / HTTP/1.1\r\n");

    RawClient newcomer(share.port, "127.0.0.5");
    newcomer.send(request_text("GET", "/f/a.txt", share.with_cookie()));
    EXPECT_EQ(newcomer.read().body, "hello");
    EXPECT_TRUE(oldest_flood.closed_by_server(1000ms));
    EXPECT_FALSE(newer_flood.closed_by_server(300ms));
    for (auto& phone : phones) {
        phone.send(request_text("GET", "/f/a.txt", share.with_cookie()));
        EXPECT_EQ(phone.read().body, "hello");
    }
}

TEST(PartFiles, LeftoversOfAKilledRunGoWithTheNextUploadIntoTheirFolder) {
    ShareFixture share;
    fs::create_directories(share.pool / "sub");
    const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
    write_file(share.pool / "sub" / "old.jpg.0badc0de.zvpart", "left by a killed run");
    fs::last_write_time(share.pool / "sub" / "old.jpg.0badc0de.zvpart", hour_ago);
    write_file(share.pool / "sub" / "fresh.jpg.12345678.zvpart", "maybe another copy's upload");
    write_file(share.pool / "root.jpg.0badc0de.zvpart", "another folder");
    fs::last_write_time(share.pool / "root.jpg.0badc0de.zvpart", hour_ago);

    EXPECT_EQ(share.call("PUT", "/api/up?dir=sub&name=new.jpg", "data").status, 200);
    EXPECT_EQ(part_files(share.pool / "sub"), std::vector<std::string>{"fresh.jpg.12345678.zvpart"});
    EXPECT_TRUE(fs::exists(share.pool / "root.jpg.0badc0de.zvpart")) << "only the upload's own folder is swept";
}

// However long an upload of ours has been quiet, its part file is never
// taken for a leftover.
TEST(PartFiles, AnUploadInProgressKeepsItsPartFile) {
    ShareFixture share;
    RawClient slow(share.port);
    slow.send(request_text("PUT", "/api/up?dir=&name=live.jpg", share.with_cookie({{"Content-Length", "2000"}})));
    slow.send(std::string(1000, 'x'));
    std::vector<std::string> parts;
    ASSERT_TRUE(wait_until([&] { return !(parts = part_files(share.pool)).empty(); }));
    ASSERT_EQ(parts.size(), 1u);
    // A cut-off in the future makes every part file old enough: only
    // ownership can keep this one.
    zv_core::detail::remove_stale_parts(share.pool, std::chrono::seconds(-60));
    EXPECT_EQ(part_files(share.pool), parts);

    slow.send(std::string(1000, 'y'));
    EXPECT_EQ(slow.read().status, 200);
    EXPECT_EQ(read_file(share.pool / "live.jpg"), std::string(1000, 'x') + std::string(1000, 'y'));
}

}  // namespace
