// Uploads: streamed into a hidden part file, named only when complete,
// never overwriting, nothing left behind after a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "share_fixture.hpp"
#include "wait_until.hpp"

namespace {

using namespace zv_test;
using nlohmann::json;

// The name as UTF-8 bytes in percent-encoding, three bytes for each Chinese character and %20 for
// the space, ready to be put into a query.
const std::string kPhoto = "%E7%85%A7%E7%89%87%201.jpg";  // 照片 1.jpg

// Looks through subfolders too. The suffix must end the name, so a stored "x.zvpart_" doesn't
// count as a part file.
bool has_part_file(const fs::path& folder) {
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().filename().string().ends_with(".zvpart")) return true;
    return false;
}

TEST(Upload, StoresBytesExactlyAndRaisesUp) {
    ShareFixture share;
    // 3145735 is 3 * 1048576 + 7, so the content doesn't end on a whole MiB and a lost or padded
    // tail would show.
    const std::string content = random_bytes(3145735, 3);
    RawClient client(share.port);
    client.send(request_text("PUT", "/api/up?dir=&name=" + kPhoto, share.with_cookie(), content));
    const Response r = client.read();
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(json::parse(r.body), json::parse(R"({"ok":true,"name":"照片 1.jpg"})"));
    EXPECT_EQ(r.header("Connection"), "close");
    EXPECT_TRUE(client.closed_by_server()) << "every upload answer closes the connection";
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print megabytes of random bytes.
    EXPECT_TRUE(read_file(share.pool / u8("照片 1.jpg")) == content);
    const auto up = share.events.wait_for("up");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->info, (nlohmann::ordered_json{
                            {"ip", "127.0.0.1"}, {"name", "照片 1.jpg"}, {"size", 3145735}, {"renamed", false}}));
    EXPECT_FALSE(has_part_file(share.pool));
}

// The number goes in front of the extension, and the "1" already in the name is left as it is: "照片
// 1.jpg" becomes "照片 1 (1).jpg", not "照片 2.jpg". The `up` event carries the name really stored,
// with `renamed` telling that it differs from the one asked for.
TEST(Upload, TakenNameGetsTheNextNumber) {
    ShareFixture share;
    write_file(share.pool / u8("照片 1.jpg"), "first");
    const Response r = share.call("PUT", "/api/up?dir=&name=" + kPhoto, "second");
    EXPECT_EQ(json::parse(r.body), json::parse(R"({"ok":true,"name":"照片 1 (1).jpg"})"));
    EXPECT_EQ(read_file(share.pool / u8("照片 1.jpg")), "first");
    EXPECT_EQ(read_file(share.pool / u8("照片 1 (1).jpg")), "second");
    const auto up = share.events.wait_for("up");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->info["renamed"], true);
    EXPECT_EQ(up->info["name"], "照片 1 (1).jpg");
}

TEST(Upload, TwoConcurrentUploadsOfOneNameGiveTwoFiles) {
    ShareFixture share;
    // The lengths differ by two bytes, so the two files can't be equal even by accident.
    const std::string a = random_bytes(2 * 1048576 + 11, 1), b = random_bytes(2 * 1048576 + 13, 2);
    // Both bodies arrive in halves, so both receptions run at the same time.
    RawClient first(share.port), second(share.port);
    // Announces the full length while only half of the body follows at once, which keeps each
    // upload open until its second half is sent.
    auto head = [&](std::size_t length) {
        return request_text("PUT", "/api/up?dir=&name=same.bin",
                            share.with_cookie({{"Content-Length", std::to_string(length)}}));
    };
    first.send(head(a.size()) + a.substr(0, a.size() / 2));
    second.send(head(b.size()) + b.substr(0, b.size() / 2));
    first.send(a.substr(a.size() / 2));
    second.send(b.substr(b.size() / 2));
    const json ra = json::parse(first.read().body), rb = json::parse(second.read().body);
    // Either upload may get the plain name, so the names are compared as a set, and each body is
    // then looked up under the name its own answer gave.
    const std::set<std::string> names{ra["name"], rb["name"]};
    EXPECT_EQ(names, (std::set<std::string>{"same.bin", "same (1).bin"}));
    const std::string stored_a = read_file(share.pool / ra["name"].get<std::string>());
    EXPECT_TRUE(stored_a == a);
    EXPECT_TRUE(read_file(share.pool / rb["name"].get<std::string>()) == b);
}

TEST(Upload, NamesAndFoldersAreCleanedOrRefused) {
    ShareFixture share;
    fs::create_directories(share.pool / u8("子資料夾"));
    // A sibling whose name starts with the pool's: a check that merely compared the beginnings of
    // paths would let "../pool-secret" through.
    write_file(share.dir / "pool-secret" / "keep.txt", "keep");
    struct Case {
        std::string query;
        int status;
        std::string stored;  // pool-relative, for 200
    };
    // Names are repaired where something usable remains: only the part after the last slash or
    // backslash counts, "CON" gets an underscore in front, and "a<b>?.txt" becomes "a_b__.txt"
    // with one underscore for each forbidden character. A name that is empty or nothing but dots
    // and spaces is refused. Folders are never repaired: one that is missing, climbs out or is
    // absolute gives 400. The stored names are all different, so no case is renamed because of an
    // earlier one.
    const std::vector<Case> cases{
        {"dir=%E5%AD%90%E8%B3%87%E6%96%99%E5%A4%BE&name=a.txt", 200, "子資料夾/a.txt"},
        {"dir=&name=..%5C..%5Cevil.txt", 200, "evil.txt"},
        {"dir=&name=..%2F..%2Fevil2.txt", 200, "evil2.txt"},
        {"dir=&name=x.zvpart", 200, "x.zvpart_"},
        {"dir=&name=CON.txt", 200, "_CON.txt"},
        {"dir=&name=a%3Cb%3E%3F.txt", 200, "a_b__.txt"},
        {"dir=..&name=a.txt", 400, ""},
        {"dir=..%2Fpool-secret&name=a.txt", 400, ""},
        {"dir=nope&name=a.txt", 400, ""},
        {"dir=&name=", 400, ""},
        {"dir=&name=%20.%20", 400, ""},
        {"dir=&name=..", 400, ""},
        {"dir=C%3A%2FWindows&name=a.txt", 400, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const Response r = share.call("PUT", "/api/up?" + c.query, "data");
        EXPECT_EQ(r.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(read_file(share.pool / u8(c.stored)), "data");
        } else {
            EXPECT_EQ(json::parse(r.body), json::parse(R"({"error":"檔名或資料夾不對"})"));
        }
    }
    // Nothing was written beside the pool, neither by the cleaned names nor by the refused
    // folders.
    EXPECT_EQ(entries(share.dir.path()), (std::vector<std::string>{"pool", "pool-secret"}));
    EXPECT_EQ(entries(share.dir / "pool-secret"), std::vector<std::string>{"keep.txt"});
    // A name ending in the part-file suffix is stored visibly.
    EXPECT_NE(share.get("/api/list").body.find("x.zvpart_"), std::string::npos);
}

// A body of no bytes is a complete upload: it must end as a real file of size 0 and not be treated
// as one that was cut off.
TEST(Upload, EmptyFileIsStored) {
    ShareFixture share;
    const Response r = share.call("PUT", "/api/up?dir=&name=empty.txt", "");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(fs::exists(share.pool / "empty.txt"));
    EXPECT_EQ(fs::file_size(share.pool / "empty.txt"), 0u);
}

// The refusals come before any body byte is read: the phone gets its answer
// while its body is still unsent.
TEST(Upload, RefusalsAnswerBeforeTheBody) {
    ShareFixture share;
    // With 60 MiB free, the "too big" case of 10 MiB and one byte would leave one byte less than
    // 50 MiB, and it is refused although the disk could hold it.
    share.server.set_free_space([](const fs::path&) { return std::optional<std::uint64_t>(60 * 1048576); });
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> headers;
        int status;
        std::string error;
    };
    const std::vector<Case> cases{
        {"chunked", {{"Transfer-Encoding", "chunked"}}, 411, "瀏覽器沒有告訴檔案大小，請換一個瀏覽器試試"},
        {"no length", {}, 411, "瀏覽器沒有告訴檔案大小"},
        {"too big", {{"Content-Length", std::to_string(10 * 1048576 + 1)}}, 507, "電腦的硬碟空間不夠（剩 60.0 MB）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(share.port);
        // The head is put together by hand, so the "no length" case really goes out without a
        // Content-Length.
        std::string head = "PUT /api/up?dir=&name=big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: zv=" + share.token + "\r\n";
        for (const auto& [n, v] : c.headers) head += n + ": " + v + "\r\n";
        // The blank line ends the head and no body follows. A server that tried to read the body
        // first would leave this client without its answer.
        client.send(head + "\r\n");
        const Response r = client.read();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(json::parse(r.body)["error"], c.error);
        EXPECT_TRUE(client.closed_by_server());
    }
    // The same 60 MiB of free space accepts a small file, so the 507 above depended on the size
    // asked for.
    EXPECT_EQ(share.call("PUT", "/api/up?dir=&name=fits.bin", std::string(1000, 'x')).status, 200);
    // A refusal up front is told to the phone alone; `err` events are for uploads that had begun,
    // as in the tests below.
    EXPECT_TRUE(share.events.of_kind("err").empty());
    EXPECT_FALSE(fs::exists(share.pool / "big.bin"));
}

TEST(Upload, LessThanTheReserveRefusesEvenEmptyFiles) {
    ShareFixture share;
    // An empty file needs no space at all, so only the reserve can be the reason for this refusal.
    // The 1024 bytes come back as "1.0 KB".
    share.server.set_free_space([](const fs::path&) { return std::optional<std::uint64_t>(1024); });
    const Response r = share.call("PUT", "/api/up?dir=&name=e.txt", "");
    EXPECT_EQ(r.status, 507);
    EXPECT_EQ(json::parse(r.body)["error"], "電腦的硬碟空間不夠（剩 1.0 KB）");
}

// The free space is looked at before each block is written: whatever else
// fills the disk meanwhile stops the upload before it eats the reserve.
TEST(Upload, DiskFillingUpMidwayStopsBeforeTheReserve) {
    ShareFixture share;
    constexpr std::uint64_t kMiB = 1048576;
    // Atomic because the server calls the function below from its own thread, not the test's.
    std::atomic<int> asked{0};
    // Asked once when the upload begins, then before each block.
    share.server.set_free_space([&asked](const fs::path&) {
        // The first two looks see 53 MiB, enough to begin a 2 MiB upload and write its first
        // block. From the third look on there are 50.5 MiB, the figure that both the answer and
        // the event then show.
        return std::optional<std::uint64_t>(++asked <= 2 ? 53 * kMiB : 50 * kMiB + kMiB / 2);
    });
    const Response r = share.call("PUT", "/api/up?dir=&name=two.bin", std::string(2 * kMiB, 'x'));
    EXPECT_EQ(r.status, 507);
    EXPECT_EQ(json::parse(r.body)["error"], "電腦的硬碟空間不夠（剩 50.5 MB）");
    const auto err = share.events.wait_for("err");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->info["msg"], "上傳「two.bin」沒有完成：電腦的硬碟空間不夠（剩 50.5 MB）");
    // The first block had already been written, so an empty pool means the part file was removed
    // as well.
    EXPECT_TRUE(entries(share.pool).empty());
}

// A new pass code cuts an upload under way: whoever held the old one keeps
// nothing, and the part file goes as with a stop.
TEST(Upload, NewPassCodeCutsAnUploadUnderWay) {
    ShareFixture share;
    RawClient client(share.port);
    // Only 1000 of the 100000 announced bytes are sent, so the upload stays open until the server
    // cuts it.
    client.send(request_text("PUT", "/api/up?dir=&name=late.bin", share.with_cookie({{"Content-Length", "100000"}})) +
                std::string(1000, 'x'));
    // The one entry is the part file. Waiting for it makes sure the new code meets an upload that
    // has begun, not a request still to be checked against it.
    ASSERT_TRUE(wait_until([&] { return entries(share.pool).size() == 1; }));
    share.server.set_token("Brand-New-Code");
    EXPECT_TRUE(client.closed_by_server());
    ASSERT_TRUE(share.events.wait_for("err"));
    // Polled, so the test demands no fixed order between the event and the removal of the part
    // file.
    EXPECT_TRUE(wait_until([&] { return entries(share.pool).empty(); }));
}

TEST(Upload, CutBodyLeavesNothingAndRaisesErr) {
    ShareFixture share;
    {
        RawClient client(share.port);
        client.send(request_text("PUT", "/api/up?dir=&name=half.bin",
                                 share.with_cookie({{"Content-Length", "100000"}})) +
                    std::string(1000, 'x'));
    }  // the phone hangs up
    const auto err = share.events.wait_for("err");
    ASSERT_TRUE(err);
    // The count is of body bytes only; the request head isn't part of the 1000.
    EXPECT_EQ(err->info["msg"], "上傳「half.bin」沒有完成：只收到 1000 / 100000");
    EXPECT_EQ(err->info["ip"], "127.0.0.1");
    // Checked once, without polling: the part file has to be gone by the time `err` is raised.
    EXPECT_TRUE(entries(share.pool).empty());
}

TEST(Upload, ExpectContinueGetsAnInterimAnswer) {
    ShareFixture share;
    RawClient client(share.port);
    client.send(request_text("PUT", "/api/up?dir=&name=c.txt",
                             share.with_cookie({{"Expect", "100-continue"}, {"Content-Length", "5"}})));
    // The body is held back until the interim 100 has arrived, and the final answer then comes
    // over the same connection.
    EXPECT_EQ(client.read().status, 100);
    client.send("hello");
    const Response r = client.read();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(read_file(share.pool / "c.txt"), "hello");
}

TEST(Upload, RefusalWithExpectContinueSkipsTheInterimAnswer) {
    ShareFixture share;
    RawClient client(share.port);
    client.send(request_text("PUT", "/api/up?dir=nope&name=c.txt",
                             share.with_cookie({{"Expect", "100-continue"}, {"Content-Length", "5"}})));
    // The folder "nope" doesn't exist, which is known from the head alone. The first answer read
    // must already be the 400; a 100 before it would invite the phone to send a body nobody wants.
    EXPECT_EQ(client.read().status, 400);
}

// A body longer than its Content-Length: exactly Content-Length bytes are
// stored, and the rest is never taken for a request.
TEST(Upload, ExtraBytesAfterTheBodyAreNotStored) {
    // The trailing GET carries a valid cookie, so it would be answered if it were read as a
    // request. Instead the connection closes after the one answer, and the file holds just the 4
    // announced bytes.
    ShareFixture share;
    RawClient client(share.port);
    client.send(request_text("PUT", "/api/up?dir=&name=exact.txt", share.with_cookie({{"Content-Length", "4"}})) +
                "abcdGET /api/list HTTP/1.1\r\nCookie: zv=" + share.token + "\r\n\r\n");
    EXPECT_EQ(client.read().status, 200);
    EXPECT_TRUE(client.closed_by_server());
    EXPECT_EQ(read_file(share.pool / "exact.txt"), "abcd");
}

}  // namespace
