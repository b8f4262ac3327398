// Faults and load: a stop in the middle of an upload, files and folders
// that change under a transfer, many connections at once, and settings
// written while requests run.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "process_facts.hpp"
#include "share_fixture.hpp"
#include "wait_until.hpp"

namespace {

using namespace zv_test;
using Fields = ShareFixture::Fields;

bool has_part_file(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().ends_with(".zvpart")) return true;
    return false;
}

TEST(Faults, StopDuringAnUploadCutsEverythingAndCleansUp) {
    ShareFixture share;
    // Counted once the share runs, so that threads the runtime starts with
    // the first thread of its own (a sanitizer's, say) are in the count.
    const std::size_t threads_before = thread_count();
    std::vector<RawClient> idle;
    for (int i = 0; i < 50; ++i) {
        idle.emplace_back(share.port);
        idle.back().send(request_text("GET", "/favicon.ico", share.with_cookie()));
        ASSERT_EQ(idle.back().read().status, 404);
    }
    RawClient uploader(share.port);
    uploader.send(request_text("PUT", "/api/up?dir=&name=huge.bin",
                               share.with_cookie({{"Content-Length", std::to_string(1ull << 30)}})));
    const std::string block = random_bytes(1 << 20);
    for (int i = 0; i < 4; ++i) uploader.send(block);
    ASSERT_TRUE(wait_until([&] { return has_part_file(share.pool); }));

    EXPECT_EQ(share.server.stop(), 51);
    for (auto& c : idle) EXPECT_TRUE(c.closed_by_server());
    EXPECT_TRUE(uploader.closed_by_server() || !uploader.send(block));
    const auto err = share.events.wait_for("err");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->info["msg"].get<std::string>().rfind("上傳「huge.bin」沒有完成：", 0), 0u);
    EXPECT_TRUE(entries(share.pool).empty()) << "no part file, no final file";
    EXPECT_TRUE(wait_until([&] { return thread_count() <= threads_before; })) << "connection threads still running";
}

TEST(Faults, FileTruncatedWhileSentEndsTheAnswerByClosing) {
    ShareFixture share;
    const std::size_t size = 64u << 20;
    {
        std::ofstream out(share.pool / "video.mp4", std::ios::binary);
        out.seekp(static_cast<std::streamoff>(size - 1));
        out.put('x');
    }
    RawClient client(share.port);
    client.send(request_text("GET", "/f/video.mp4", share.with_cookie()));
    const Response head = client.read(true);
    ASSERT_EQ(head.status, 200);
    fs::resize_file(share.pool / "video.mp4", 0);
    // The promised length can no longer be met: the connection must end
    // rather than leave the phone waiting for bytes that never come.
    const std::string rest = client.read_all();
    EXPECT_LT(rest.size(), size);
    EXPECT_TRUE(share.events.of_kind("down").empty());
}

TEST(Faults, FileDeletedWhileSentStillArrivesWhole) {
    ShareFixture share;
    const std::string content = random_bytes(8u << 20, 5);
    write_file(share.pool / "gone.bin", content);
    RawClient client(share.port);
    client.send(request_text("GET", "/f/gone.bin?dl=1", share.with_cookie(), {}, true));
    const Response head = client.read(true);
    ASSERT_EQ(head.status, 200);
    fs::remove(share.pool / "gone.bin");
    const std::string body = client.read_all();  // the open file outlives its name here
    EXPECT_TRUE(body.substr(0, content.size()) == content);
    ASSERT_TRUE(share.events.wait_for("down"));
}

TEST(Faults, PoolFolderRemovedWhileServing) {
    ShareFixture share;
    write_file(share.pool / "a.txt", "x");
    fs::remove_all(share.pool);
    EXPECT_EQ(share.get("/api/list").status, 404);
    EXPECT_EQ(share.get("/f/a.txt").status, 404);
    EXPECT_EQ(share.call("PUT", "/api/up?dir=&name=b.txt", "data").status, 400);
    EXPECT_EQ(share.get("/").status, 200) << "the page itself does not need the folder";
    EXPECT_FALSE(fs::exists(share.pool)) << "nothing recreates the folder behind the user's back";
    fs::create_directories(share.pool);
    EXPECT_EQ(share.call("PUT", "/api/up?dir=&name=b.txt", "data").status, 200);
}

// What one more waiting thread costs this process, in KiB: its touched
// stack, and under wine also the emulator's own memory for each thread.
long idle_thread_kib() {
    constexpr int kThreads = 100;
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool release = false;
    const long before = resident_kib();
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            std::unique_lock lock(mutex);
            ++waiting;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        });
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return waiting == kThreads; });
    const long after = resident_kib();
    release = true;
    lock.unlock();
    changed.notify_all();
    for (auto& t : threads) t.join();
    return std::max(0L, after - before) / kThreads;
}

TEST(Load, ManyOpenConnectionsDoNotStopOthersBeingServed) {
    const long per_thread = idle_thread_kib();
    ShareFixture share;
    write_file(share.pool / "a.txt", "hello");
    const long rss_before = resident_kib();
    // Up to the per-address cap from each of several loopback addresses:
    // phones and PCs of one household.
    const int per_address = zv_core::ConnectionLimits{}.per_address;
    std::vector<RawClient> held;
    for (int a = 2; a < 9; ++a)
        for (int i = 0; i < per_address; ++i) held.emplace_back(share.port, "127.0.0." + std::to_string(a));
    // Half of them are mid-request: a head that has not ended yet.
    for (std::size_t i = 0; i < held.size(); i += 2) held[i].send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(share.get("/f/a.txt").body, "hello");
    const long rss_after = resident_kib();
    // Each connection costs a waiting thread and a small buffer, not a
    // transfer block.
    const long count = static_cast<long>(held.size());
    EXPECT_LT(rss_after - rss_before, count * (per_thread + 256))
        << "KiB grew from " << rss_before << " to " << rss_after << "; a waiting thread costs " << per_thread;
    EXPECT_GE(share.server.stop(), count);
    for (auto& c : held) EXPECT_TRUE(c.closed_by_server());
}

// The controller writes the pass code, the pool and the delete flag while
// connection threads read them; each read must see a whole value.
// Requests take the key URL and uploads now and then, so the clock and the
// free space are read too.
TEST(Load, SettingsChangeWhileRequestsRun) {
    ShareFixture share;
    write_file(share.pool / "a.txt", "x");
    fs::create_directories(share.dir / "other");
    write_file(share.dir / "other" / "b.txt", "y");
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> phones;
    // A request that showed the code just before it changed has its
    // connection cut (status 0).
    const auto answer = [](auto&&... args) {
        try {
            return request(args...);
        } catch (const std::exception&) {
            return Response{};
        }
    };
    for (int t = 0; t < 4; ++t) {
        phones.emplace_back([&, t] {
            for (int n = t; !done; ++n) {
                // Now and then the key URL (which reads the clock) and an
                // upload too big for the disk (which reads the free space).
                if (n % 3 == 1) {
                    const int key = answer(share.port, "GET", "/?k=code-A-123").status;
                    EXPECT_TRUE(key == 302 || key == 403 || key == 0) << key;
                } else if (n % 3 == 2) {
                    const int up = answer(share.port, "PUT", "/api/up?dir=&name=big.bin",
                                          Fields{{"Cookie", "zv=code-A-123"}, {"Content-Length", std::to_string(1ull << 41)}})
                                       .status;
                    EXPECT_TRUE(up == 507 || up == 403 || up == 0) << up;
                }
                const Response r = answer(share.port, "GET", "/api/list", Fields{{"Cookie", "zv=code-A-123"}});
                EXPECT_TRUE(r.status == 200 || r.status == 403 || r.status == 0) << r.status;
                if (r.status == 200) {
                    // A listing is of one pool, whole: never one pool's name
                    // with the other's files.
                    const auto j = nlohmann::json::parse(r.body);
                    const std::string pool = j["pool"], file = j["files"].at(0)["name"];
                    EXPECT_TRUE((pool == "pool" && file == "a.txt") || (pool == "other" && file == "b.txt"))
                        << pool << " listed with " << file;
                    EXPECT_EQ(j["files"].size(), 1u);
                }
                ++answered;
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        share.server.set_token(i % 2 ? "code-A-123" : "code-B-456");
        share.server.set_pool(i % 3 ? share.pool : share.dir / "other");
        share.server.set_allow_delete(i % 2 == 0);
        // The test seams too may change while connection threads use them.
        share.server.set_clock([i] { return 1000.0 + i; });
        share.server.set_free_space([](const fs::path&) { return std::optional<std::uint64_t>(1ull << 40); });
        if (i % 50 == 0) wait_until([&] { return answered > i / 10; });
    }
    done = true;
    for (auto& t : phones) t.join();
    EXPECT_GT(answered.load(), 0);
}

}  // namespace
