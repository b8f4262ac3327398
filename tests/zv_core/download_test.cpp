// Downloads: whole files, one byte range, refusals, HEAD and the headers.
#include <gtest/gtest.h>

#include "file_setup.hpp"
#include "share_fixture.hpp"
#include "test_system.hpp"
#include "zv_page/pages.hpp"

namespace {

using namespace zv_test;

constexpr std::size_t kSize = 3145735;  // 3 MiB + 7: more than one block
const std::string kPhotoPath = "/f/%E7%85%A7%E7%89%87%201.jpg";

struct DownloadTest : ::testing::Test {
    void SetUp() override { write_file(share.pool / u8("照片 1.jpg"), content); }
    ShareFixture share;
    std::string content = random_bytes(kSize, 7);
};

TEST_F(DownloadTest, WholeAttachmentRaisesDown) {
    const Response r = share.get(kPhotoPath + "?dl=1");
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.body == content);
    EXPECT_EQ(r.header_names(),
              (std::vector<std::string>{"Server", "Date", "Content-Type", "Content-Length", "Content-Disposition",
                                        "Accept-Ranges", "Cache-Control", "X-Content-Type-Options", "ETag",
                                        "Last-Modified", "Content-Security-Policy", "Connection"}));
    EXPECT_EQ(r.header("Server"), "Zenvel/1");
    EXPECT_EQ(r.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(r.header("Content-Length"), std::to_string(kSize));
    EXPECT_EQ(r.header("Content-Disposition"),
              "attachment; filename=\"__ 1.jpg\"; filename*=UTF-8''%E7%85%A7%E7%89%87%201.jpg");
    EXPECT_EQ(r.header("Accept-Ranges"), "bytes");
    EXPECT_EQ(r.header("Cache-Control"), "no-store");
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    const auto down = share.events.wait_for("down");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->info, (nlohmann::ordered_json{{"ip", "127.0.0.1"}, {"name", "照片 1.jpg"}, {"size", kSize}}));
}

TEST_F(DownloadTest, InlineViewKeepsConnectionAndRaisesNoDown) {
    RawClient client(share.port);
    client.send(request_text("GET", kPhotoPath, share.with_cookie()));
    const Response r = client.read();
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Disposition").value_or("").rfind("inline; ", 0), 0u);
    EXPECT_FALSE(r.header("Connection"));
    client.send(request_text("GET", kPhotoPath + "?dl=1", share.with_cookie()));
    EXPECT_TRUE(client.read().body == content);
    ASSERT_TRUE(share.events.wait_for("down"));
    EXPECT_EQ(share.events.of_kind("down").size(), 1u);
}

TEST_F(DownloadTest, OneRangeAnswers206WithExactBytes) {
    struct Case {
        std::string range;
        std::uint64_t first, last;
    };
    const std::vector<Case> cases{
        {"bytes=100-199", 100, 199},
        {"bytes=-500", kSize - 500, kSize - 1},
        {"bytes=3000000-", 3000000, kSize - 1},
        {"bytes=0-99999999", 0, kSize - 1},   // the end is capped at the last byte
        {" bytes=5-5 ", 5, 5},                // trimmed
        {"bytes=-99999999", 0, kSize - 1},    // a suffix longer than the file
    };
    RawClient client(share.port);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        client.send(request_text("GET", kPhotoPath + "?dl=1", share.with_cookie({{"Range", c.range}})));
        const Response r = client.read();
        ASSERT_EQ(r.status, 206);
        EXPECT_TRUE(r.body == content.substr(c.first, c.last - c.first + 1));
        EXPECT_EQ(r.header("Content-Range"), "bytes " + std::to_string(c.first) + "-" + std::to_string(c.last) + "/" +
                                                 std::to_string(kSize));
        EXPECT_EQ(r.header_names().back(), "Content-Range");
    }
    EXPECT_TRUE(share.events.of_kind("down").empty()) << "players seeking are not downloads";
}

TEST_F(DownloadTest, UnsatisfiableRangeAnswers416) {
    for (const char* range : {"bytes=5000000-", "bytes=3145735-", "bytes=10-1", "bytes=18446744073709551615-",
                              "bytes=99999999999999999999999999-1"}) {
        SCOPED_TRACE(range);
        const Response r = share.get(kPhotoPath, {{"Range", range}});
        EXPECT_EQ(r.status, 416);
        EXPECT_EQ(r.header("Content-Range"), "bytes */3145735");
        EXPECT_EQ(r.body, "");
    }
}

TEST_F(DownloadTest, OtherRangeFormsSendTheWholeFile) {
    std::string hundred_ranges = "bytes=0-0";
    for (int i = 1; i < 100; ++i) hundred_ranges += "," + std::to_string(i * 10) + "-" + std::to_string(i * 10 + 1);
    for (const std::string& range : {std::string("bytes=0-1,5-6"), std::string("bytes=-"), std::string("items=0-5"),
                                     std::string("bytes=--6"), std::string("bytes=-6-"), std::string("bytes=1-2x"),
                                     hundred_ranges}) {
        SCOPED_TRACE(range);
        const Response r = share.get(kPhotoPath, {{"Range", range}});
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body.size(), kSize);
        EXPECT_FALSE(r.header("Content-Range"));
    }
}

TEST_F(DownloadTest, HeadHasTheSameHeadersNoBodyNoDown) {
    RawClient client(share.port);
    client.send(request_text("HEAD", kPhotoPath + "?dl=1", share.with_cookie()));
    const Response head = client.read(true);
    client.send(request_text("GET", kPhotoPath + "?dl=1", share.with_cookie({{"Range", "bytes=0-0"}})));
    const Response next = client.read();
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), std::to_string(kSize));
    EXPECT_EQ(head.header("Content-Disposition").value_or("").rfind("attachment", 0), 0u);
    EXPECT_EQ(next.status, 206) << "HEAD sent no body bytes before the next answer";
    EXPECT_TRUE(share.events.of_kind("down").empty());
}

// The tag names the size, the change time to the nanosecond and the file
// itself: a file changed in place or replaced by another gets another one,
// even one of the same size and time.
TEST_F(DownloadTest, ValidatorsNameThisVersionOfTheFile) {
    using namespace std::chrono;
    const fs::path path = share.pool / u8("照片 1.jpg");
    // The C library under Windows sets whole seconds only.
    const nanoseconds step = ON_WINDOWS ? nanoseconds{seconds{1}} : nanoseconds{1};
    const auto changed = sys_seconds{seconds{784111777}} + (ON_WINDOWS ? nanoseconds{0} : nanoseconds{123456789});
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(changed));
    const Response got = share.get(kPhotoPath);
    const std::string tag = got.header("ETag").value_or("");
    // The size and the change time in nanoseconds, in hexadecimal.
    EXPECT_EQ(tag.rfind(ON_WINDOWS ? "\"300007-ae1b981bc490a00-" : "\"300007-ae1b981c3a4d715-", 0), 0u) << tag;
    EXPECT_EQ(tag.back(), '"');
    EXPECT_EQ(got.header("Last-Modified"), "Sun, 06 Nov 1994 08:49:37 GMT");
    const Response head = share.call("HEAD", kPhotoPath);
    EXPECT_EQ(head.header("ETag"), tag);
    EXPECT_EQ(head.header("Last-Modified"), got.header("Last-Modified"));

    fs::last_write_time(path, fs::file_time_type::clock::from_sys(changed + step));
    const std::string touched = share.get(kPhotoPath).header("ETag").value_or("");
    EXPECT_NE(touched, tag);

    const fs::path twin = share.pool / "twin.jpg";
    write_file(twin, content);
    fs::last_write_time(twin, fs::last_write_time(path));
    fs::rename(twin, path);
    const std::string replaced = share.get(kPhotoPath).header("ETag").value_or("");
    EXPECT_NE(replaced, touched);
    EXPECT_EQ(replaced.substr(0, touched.rfind('-')), touched.substr(0, touched.rfind('-')));
}

TEST_F(DownloadTest, ConditionalRequests) {
    const Response plain = share.get(kPhotoPath);
    const std::string tag = plain.header("ETag").value_or("none");
    const std::string date = plain.header("Last-Modified").value_or("none");
    const std::string other = "\"300007-1-1\"";
    struct Case {
        std::string what;
        ShareFixture::Fields fields;
        int status;
        std::uint64_t first = 0, count = 0;  // the bytes of the answer
    };
    const std::vector<Case> cases{
        {"a range of this version, by tag", {{"Range", "bytes=100-199"}, {"If-Range", tag}}, 206, 100, 100},
        {"a range of this version, by date", {{"Range", "bytes=-5"}, {"If-Range", date}}, 206, kSize - 5, 5},
        {"a range of another version", {{"Range", "bytes=100-199"}, {"If-Range", other}}, 200, 0, kSize},
        {"a range under a weak tag", {{"Range", "bytes=100-199"}, {"If-Range", "W/" + tag}}, 200, 0, kSize},
        {"a range of another time",
         {{"Range", "bytes=100-199"}, {"If-Range", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200, 0, kSize},
        {"a range beyond another version", {{"Range", "bytes=9999999-"}, {"If-Range", other}}, 200, 0, kSize},
        {"If-Range without a range", {{"If-Range", tag}}, 200, 0, kSize},
        {"unchanged", {{"If-None-Match", tag}}, 304},
        {"unchanged among others", {{"If-None-Match", other + ", W/" + tag}}, 304},
        {"anything", {{"If-None-Match", "*"}}, 304},
        {"unchanged, with a range", {{"If-None-Match", tag}, {"Range", "bytes=0-0"}}, 304},
        {"changed", {{"If-None-Match", other}}, 200, 0, kSize},
    };
    // One connection throughout: an answer without a body leaves it usable.
    RawClient client(share.port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client.send(request_text("GET", kPhotoPath, share.with_cookie(c.fields)));
        const Response r = client.read();
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.body == content.substr(c.first, c.count));
        EXPECT_EQ(r.header("ETag"), tag);
        if (c.status == 304) {
            EXPECT_EQ(r.header_names(), (std::vector<std::string>{"Server", "Date", "Cache-Control",
                                                                  "X-Content-Type-Options", "ETag", "Last-Modified"}));
            EXPECT_EQ(r.header("Cache-Control"), "no-store");
        }
    }
    client.send(request_text("HEAD", kPhotoPath, share.with_cookie({{"If-None-Match", tag}})));
    EXPECT_EQ(client.read(true).status, 304);
    client.send(request_text("GET", kPhotoPath + "?dl=1", share.with_cookie({{"If-None-Match", tag}})));
    EXPECT_EQ(client.read().status, 304);
    EXPECT_TRUE(share.events.of_kind("down").empty()) << "nothing was sent";
}

TEST(Download, EmptyFileIgnoresRangeAndRaisesNoDown) {
    ShareFixture share;
    write_file(share.pool / "empty.txt", "");
    const Response r = share.get("/f/empty.txt?dl=1", {{"Range", "bytes=0-10"}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Length"), "0");
    EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_TRUE(share.events.of_kind("down").empty());
}

TEST(Download, MissingHiddenOutsideOrFolderIsNotFound) {
    ShareFixture share;
    write_file(share.dir / "beside.txt", "outside");
    write_file(share.pool / ".hidden", "h");
    write_file(share.pool / "up.jpg.0badf00d.zvpart", "h");
    fs::create_directories(share.pool / "sub");
    for (const char* target : {"/f/..%2Fbeside.txt", "/f/..%5Cbeside.txt", "/f/../beside.txt", "/f/.hidden",
                               "/f/up.jpg.0badf00d.zvpart", "/f/sub", "/f/", "/f/nope.txt"}) {
        SCOPED_TRACE(target);
        const Response r = share.get(target);
        EXPECT_EQ(r.status, 404);
        EXPECT_EQ(r.body, zv_page::MISSING);
        EXPECT_EQ(r.header("Content-Type"), "text/html; charset=utf-8");
    }
}

TEST(Download, UnreadableFileIsAServerError) {
    ShareFixture share;
    write_file(share.pool / "locked.txt", "x");
    const LockedOut locked(share.pool / "locked.txt");
    if (!locked.holds()) GTEST_SKIP() << "this user opens every file";
    const Response r = share.get("/f/locked.txt");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "打不開這個檔案（可能正在使用中）");
}

// "+" in a path is a plus, and the path is decoded exactly once.
TEST(Download, PathDecodingRules) {
    ShareFixture share;
    write_file(share.pool / "a+b.txt", "plus");
    write_file(share.pool / "%41.txt", "literal");
    EXPECT_EQ(share.get("/f/a+b.txt").body, "plus");
    EXPECT_EQ(share.get("/f/%2541.txt").body, "literal");
    EXPECT_EQ(share.get("/f/a%20b.txt").status, 404);
}

TEST(Download, NamesThatCouldBreakTheHeader) {
    // The worst names each system stores: Linux takes quotes, line breaks
    // and control characters, Windows none of them.
    struct Case {
        std::string name;
        std::string target;
        std::string disposition;
    };
    const Case on_linux{"a\"b\r\nSet-Cookie x=1;\x01.txt", "/f/a%22b%0D%0ASet-Cookie%20x%3D1%3B%01.txt",
                        "inline; filename=\"a_b__Set-Cookie x=1;_.txt\"; "
                        "filename*=UTF-8''a%22b%0D%0ASet-Cookie%20x%3D1%3B%01.txt"};
    const Case on_windows{"it's; x=1 照.txt", "/f/it's%3B%20x%3D1%20%E7%85%A7.txt",
                          "inline; filename=\"it's; x=1 _.txt\"; filename*=UTF-8''it%27s%3B%20x%3D1%20%E7%85%A7.txt"};
    const Case& c = ON_WINDOWS ? on_windows : on_linux;
    ShareFixture share;
    write_file(share.pool / u8(c.name), "x");
    const Response r = share.get(c.target);
    ASSERT_EQ(r.status, 200);
    EXPECT_FALSE(r.header("Set-Cookie"));
    const std::string disposition = r.header("Content-Disposition").value_or("");
    EXPECT_EQ(disposition.find_first_of(std::string("\r\n\x01", 3)), std::string::npos);
    EXPECT_EQ(disposition, c.disposition);
}

}  // namespace
