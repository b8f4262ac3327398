// The folder listing and deletion routes, through real sockets.
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "file_setup.hpp"
#include "share_fixture.hpp"

namespace {

using namespace zv_test;
using nlohmann::json;

// Shifts a file's timestamp by whole seconds against the file clock's own now, so a negative value
// puts it in the past. Tests can then fix which file is newer without sleeping.
void set_mtime(const fs::path& p, int seconds_from_now) {
    fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::seconds(seconds_from_now));
}

// Folders are expected in name order although "b" is created before "A", and files newest first.
TEST(Listing, PoolRootWithFoldersFilesAndHiddenEntries) {
    ShareFixture share;
    fs::create_directories(share.pool / "b");
    fs::create_directories(share.pool / "A");
    fs::create_directories(share.pool / u8("子資料夾"));
    write_file(share.pool / "old.txt", "1");
    write_file(share.pool / u8("照片 1.jpg"), "12345");
    // Both files are written moments apart, so their order would otherwise hang on the file
    // system's time resolution. A gap of 100 seconds also keeps the strict mtime comparison at the
    // end true when times are cut to whole seconds.
    set_mtime(share.pool / "old.txt", -100);
    // One name for each hiding rule: a leading dot, the "~$" prefix, the .zvpart ending, and two
    // fixed system names. The size check of 2 below fails if even one of them is listed.
    for (const char* hidden : {".env", "~$draft.docx", "x.jpg.1a2b3c4d.zvpart", "desktop.ini", "Thumbs.db"})
        write_file(share.pool / hidden, "h");

    const Response r = share.get("/api/list");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_NE(r.body.find("照片"), std::string::npos) << "non-ASCII is written as itself";
    // The parsed object keeps its keys sorted and cannot show the order they were sent in, hence
    // the searches in the raw body.
    const json j = json::parse(r.body);
    // The field order on the wire is part of the interface.
    EXPECT_LT(r.body.find("\"path\""), r.body.find("\"dirs\""));
    // A missing key gives npos, the largest value, so it fails as the left side of a comparison.
    // Only the last key could slip through, and its value is checked below.
    EXPECT_LT(r.body.find("\"dirs\""), r.body.find("\"files\""));
    EXPECT_LT(r.body.find("\"files\""), r.body.find("\"pool\""));
    EXPECT_LT(r.body.find("\"pool\""), r.body.find("\"allow_delete\""));
    EXPECT_EQ(j["path"], "");
    EXPECT_EQ(j["pool"], "pool");
    EXPECT_EQ(j["allow_delete"], false);
    // Whole arrays are compared, so an extra field in a folder entry fails as well as a wrong
    // order.
    EXPECT_EQ(j["dirs"], json::parse(R"([{"name":"A"},{"name":"b"},{"name":"子資料夾"}])"));
    // This must stop the test on failure: indexing a const json array past its end is undefined.
    ASSERT_EQ(j["files"].size(), 2u);
    EXPECT_EQ(j["files"][0]["name"], "照片 1.jpg");
    EXPECT_EQ(j["files"][0]["size"], 5);
    EXPECT_EQ(j["files"][1]["name"], "old.txt");
    EXPECT_GT(j["files"][0]["mtime"].get<long long>(), j["files"][1]["mtime"].get<long long>());
}

TEST(Listing, SubFolderPathComesFromTheResolvedFolder) {
    ShareFixture share;
    fs::create_directories(share.pool / u8("子資料夾") / "Deeper");
    // Switched on after the fixture is built; the next listing must already report it.
    share.server.set_allow_delete(true);
    // "%2F" and a doubled slash both reach the same folder; the answer
    // names it as stored.
    const Response r = share.get("/api/list?dir=%E5%AD%90%E8%B3%87%E6%96%99%E5%A4%BE%2F%2FDeeper%2F");
    ASSERT_EQ(r.status, 200);
    const json j = json::parse(r.body);
    // The query decodes to 子資料夾//Deeper/, yet neither the doubled nor the trailing slash comes
    // back.
    EXPECT_EQ(j["path"], "子資料夾/Deeper");
    EXPECT_EQ(j["allow_delete"], true);
    EXPECT_TRUE(j["dirs"].empty());
    EXPECT_TRUE(j["files"].empty());
}

// All requests share one connection, so a 404 that closed it would make the next round fail.
TEST(Listing, MissingOutsideOrFileIsNotFoundAndKeepsTheConnection) {
    ShareFixture share;
    write_file(share.pool / "a.txt", "x");
    write_file(share.dir / "outside" / "x.txt", "x");
    RawClient client(share.port);
    // The outside folder really exists, so its 404 comes from the path check and not from absence.
    // "a.txt" exists too, but is no folder.
    for (const char* dir : {"..%2F", "..", "nope", "a.txt", "..%2Foutside", "%2F..%2F"}) {
        SCOPED_TRACE(dir);
        client.send(request_text("GET", std::string("/api/list?dir=") + dir, share.with_cookie()));
        const Response r = client.read();
        EXPECT_EQ(r.status, 404);
        EXPECT_EQ(json::parse(r.body), json::parse(R"({"error":"找不到這個資料夾"})"));
    }
}

TEST(Listing, UnreadableFolderIsAServerError) {
    ShareFixture share;
    fs::create_directories(share.pool / "locked");
    // Declared outside the block so that the answer is checked after the lock object is gone.
    Response r;
    {
        const LockedOut locked(share.pool / "locked");
        if (!locked.holds()) GTEST_SKIP() << "this user reads every folder";
        r = share.get("/api/list?dir=locked");
    }
    EXPECT_EQ(r.status, 500);
    // rfind with position 0 can match only at the start, so this is a prefix test. The system's
    // reason after the colon is left open.
    EXPECT_EQ(json::parse(r.body)["error"].get<std::string>().rfind("讀不到資料夾：", 0), 0u);
}

// A recycle bin that records what it got, so deletion is tested without
// touching the user's trash.
struct RecordingBin {
    // Paths in the order of the calls, recorded even when the bin then refuses.
    std::vector<fs::path> got;
    // Read at each call, so a test may change it after fn() was handed over.
    bool succeed = true;
    // The returned function holds a pointer to this object, so the bin must outlive the server
    // using it. Tests declare the bin before the fixture, which is then destroyed first.
    zv_core::RecycleFn fn() {
        return [this](const fs::path& p) {
            got.push_back(p);
            if (succeed) fs::remove(p);
            return succeed;
        };
    }
};

// The file exists and the bin would succeed, so the 403 can come only from the setting.
TEST(Delete, RefusedWhileNotAllowed) {
    RecordingBin bin;
    ShareFixture share(false, bin.fn());
    write_file(share.pool / "evil.txt", "keep");
    const Response r = share.call("POST", "/api/del?path=evil.txt");
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(json::parse(r.body), json::parse(R"({"error":"電腦那邊沒有開放手機刪除檔案"})"));
    EXPECT_TRUE(fs::exists(share.pool / "evil.txt"));
    EXPECT_TRUE(bin.got.empty());
}

// Deletion is allowed here, so each refusal is about the path. "", "%2F" and "." all lead to the
// pool itself, which must never reach the bin.
TEST(Delete, OutsideEmptyPoolOrFolderIsNotFound) {
    RecordingBin bin;
    ShareFixture share(true, bin.fn());
    write_file(share.dir / "outside.txt", "keep");
    fs::create_directories(share.pool / "sub");
    for (const char* path : {"..%2Foutside.txt", "..\\outside.txt", "", "%2F", "sub", "missing.txt", "."}) {
        SCOPED_TRACE(path);
        const Response r = share.call("POST", std::string("/api/del?path=") + path);
        EXPECT_EQ(r.status, 404);
        EXPECT_EQ(json::parse(r.body), json::parse(R"({"error":"找不到這個檔案"})"));
    }
    EXPECT_TRUE(fs::exists(share.dir / "outside.txt"));
    EXPECT_TRUE(bin.got.empty());
}

TEST(Delete, FileGoesToTheBinWithDelEvent) {
    RecordingBin bin;
    ShareFixture share(true, bin.fn());
    write_file(share.pool / u8("子資料夾") / u8("照片 1.jpg"), "x");
    RawClient client(share.port);
    // The path ends in "%201.jpg", which decodes as a space followed by "1.jpg".
    client.send(request_text("POST", "/api/del?path=%E5%AD%90%E8%B3%87%E6%96%99%E5%A4%BE%2F%E7%85%A7%E7%89%87%201.jpg",
                             share.with_cookie(), ""));
    const Response r = client.read();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(json::parse(r.body), json::parse(R"({"ok":true})"));
    // Must stop on failure, because got[0] is read next.
    ASSERT_EQ(bin.got.size(), 1u);
    EXPECT_EQ(bin.got[0].filename(), u8("照片 1.jpg"));
    // The event may arrive later than the answer, so the test waits for it and checks that one
    // came before reading it.
    const auto del = share.events.wait_for("del");
    ASSERT_TRUE(del);
    // The event carries the bare file name, without the folder.
    EXPECT_EQ(del->info["name"], "照片 1.jpg");
    EXPECT_EQ(del->info["ip"], "127.0.0.1");
    // The connection stays open for the next request.
    client.send(request_text("GET", "/favicon.ico", share.with_cookie()));
    EXPECT_EQ(client.read().status, 404);
}

TEST(Delete, BinRefusalIsAServerError) {
    RecordingBin bin;
    // The file is left in place and false returned, which the route must turn into a 500 and no
    // event.
    bin.succeed = false;
    ShareFixture share(true, bin.fn());
    write_file(share.pool / "busy.txt", "x");
    const Response r = share.call("POST", "/api/del?path=busy.txt");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(json::parse(r.body), json::parse(R"({"error":"刪不掉（檔案可能正在使用中）"})"));
    EXPECT_TRUE(share.events.of_kind("del").empty());
}

TEST(Delete, BodyIsReadAndTheConnectionKept) {
    RecordingBin bin;
    ShareFixture share(true, bin.fn());
    write_file(share.pool / "a.txt", "x");
    RawClient client(share.port);
    // If the body stayed unread, "some-body" would be taken for the start of the next request, and
    // the second answer would not be the plain 404.
    client.send(request_text("POST", "/api/del?path=a.txt", share.with_cookie(), "some-body"));
    EXPECT_EQ(client.read().status, 200);
    client.send(request_text("GET", "/favicon.ico", share.with_cookie()));
    EXPECT_EQ(client.read().status, 404);
}

// Unlike the deletion route, an unknown path that may carry a body ends the connection, so each
// method needs a client of its own.
TEST(Delete, UnservedPostAndPutPathsCloseTheConnection) {
    ShareFixture share(true);
    for (const char* method : {"POST", "PUT"}) {
        SCOPED_TRACE(method);
        RawClient client(share.port);
        client.send(request_text(method, "/api/other", share.with_cookie(), ""));
        const Response r = client.read();
        EXPECT_EQ(r.status, 404);
        EXPECT_EQ(r.body, "");
        EXPECT_TRUE(client.closed_by_server());
    }
}

// An unknown path answers with a text, the favicon with an empty body, though both are 404.
TEST(Routes, UnservedGetPathsAnswerNotFound) {
    ShareFixture share;
    const Response other = share.get("/nothing/here");
    EXPECT_EQ(other.status, 404);
    EXPECT_EQ(other.body, "找不到");
    const Response icon = share.get("/favicon.ico");
    EXPECT_EQ(icon.status, 404);
    EXPECT_EQ(icon.body, "");
    // Paths are compared as sent, without decoding.
    EXPECT_EQ(share.get("/api%2Flist").status, 404);
}

}  // namespace
